# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the benchmark scripts (sourced): the generated sites and the ratio of two times.
# Needs ROOT (the source tree) and SITES (where the sites are kept).

site() {  # KIND FILES -> path of the site, made once
  local dir=$SITES/$1-$2
  if [ ! -f "$dir.stamp" ]; then
    echo "== Erzeuge $1 mit $2 Dateien" >&2
    rm -rf "$dir"
    python3 "$ROOT/bench/make-tree.py" "$1" "$dir" --files "$2"
    echo 1 >"$dir.stamp"
  fi
  echo "$dir"
}

ratio() { awk -v x="$1" -v y="$2" 'BEGIN {printf "%.2f", (y > 0 ? x / y : 0)}'; }
