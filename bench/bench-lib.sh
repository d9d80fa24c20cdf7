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

python_docs() {  # -> path of the Python 3.11 manual (HTML) from Debian's package, fetched once; fails when it cannot be
  local dir=$SITES/python3.11-doc
  if [ ! -f "$dir.stamp" ]; then
    echo "== Hole python3.11-doc aus dem Debian-Archiv" >&2
    rm -rf "$dir" "$dir.deb.d" && mkdir -p "$dir.deb.d"
    (cd "$dir.deb.d" && apt-get download python3.11-doc >&2) || return 1
    dpkg-deb -x "$dir.deb.d"/python3.11-doc_*.deb "$dir" && rm -rf "$dir.deb.d" && echo 1 >"$dir.stamp"
  fi
  echo "$dir/usr/share/doc/python3.11/html"
}
