#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The change memory measured side by side with the reference programs, in one run of this script:
#   1  warm run of an unchanged 10,000-page doc tree / find -printf '%s %T@ %C@ %i\n'   (goal ≤ 1.5×)
#   2  warm run of 1,000,000 unchanged files / the same find, and the run's peak RSS     (goal ≤ 1.5×, ≤ 600 MB)
#   3  cold run with the memory / the same run with --no-state                         (goal ≤ 1.15×)
#   4  git dates of a 10,000-file work tree with 1,000 commits / git log --name-only  (goal ≤ 2×; git-dates-bench.sh)
#
#   bench/memory-bench.sh            full sizes
#   bench/memory-bench.sh --quick    2,000 pages / 200,000 files, 3 runs per command
#
# Environment: BUILD_DIR (default build-bench, shared with run-bench.sh and its sites).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
SITES=$BUILD/sites
RUNS=5
QUICK=0
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) QUICK=1; RUNS=3; shift ;;
    --runs) RUNS=$2; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) echo "memory-bench.sh: unbekannte Option $1" >&2; exit 2 ;;
  esac
done
if [ "$QUICK" = 1 ]; then DOCS=2000 MANY=200000; else DOCS=10000 MANY=1000000; fi
export LC_ALL=C.UTF-8
for tool in hyperfine python3 git; do
  command -v "$tool" >/dev/null || { echo "memory-bench.sh: $tool fehlt" >&2; exit 1; }
done

echo "== Release-Build in $BUILD" >&2
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDRIN_TESTS=ON -DVELDRIN_BENCH=ON >/dev/null
cmake --build "$BUILD" --target veldrin-cli -j"$(nproc)" >/dev/null
CLI=$BUILD/bin/veldrin-cli

mkdir -p "$SITES"
source "$ROOT/bench/bench-lib.sh"
DOC_SITE=$(site javadoc "$DOCS")
MANY_SITE=$(site tiny "$MANY")
RESULTS=$BUILD/results
STATE=$RESULTS/state
mkdir -p "$RESULTS" "$STATE"
BASE=https://bench.example/

run() { echo "$CLI folder $1 $BASE --yes --quiet ${2:-}"; }
stat_find() { echo "bash -c \"find $1 -printf '%s %T@ %C@ %i\\n' > /dev/null\""; }
pair() {  # NAME A B [PREPARE] -> "medianA medianB"
  local json=$RESULTS/$1.json prepare=()
  [ -n "${4:-}" ] && prepare=(--prepare "$4")
  echo "== $1" >&2
  hyperfine --warmup 1 --runs "$RUNS" --style basic "${prepare[@]}" --export-json "$json" -n A "$2" -n B "$3" >&2
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print("%.3f %.3f" % (r[0]["median"], r[1]["median"]))' "$json"
}
rss() { (/usr/bin/time -f 'RSS=%M' bash -c "$1" >/dev/null) 2>&1 | sed -n 's/^RSS=//p' | awk '{printf "%.0f", $1 / 1024}'; }

ROWS=()
row() { ROWS+=("| $1 | $2 | $3 | $4 | $5 |"); }

# 1, 2: warm runs (the warm-up run of hyperfine fills the memory), against a find that stats every file.
read -r v f <<<"$(pair warm-doc "$(run "$DOC_SITE" "--state $STATE/doc.sqlite")" "$(stat_find "$DOC_SITE")")"
row "Warmer Lauf, $DOCS unveränderte Seiten / find -printf '%s %T@ %C@ %i'" "$v s / $f s" "$(ratio "$v" "$f")×" "≤ 1.5×" ""
read -r v f <<<"$(pair warm-many "$(run "$MANY_SITE" "--state $STATE/many.sqlite")" "$(stat_find "$MANY_SITE")")"
mem=$(rss "$(run "$MANY_SITE" "--state $STATE/many.sqlite")")
row "Warmer Lauf, $MANY unveränderte Dateien / find -printf" "$v s / $f s" "$(ratio "$v" "$f")×" "≤ 1.5×, ≤ 600 MB" "$mem MiB"

# 3: a cold run with the memory (made anew before every run) against the run without one.
read -r c n <<<"$(pair cold-doc "$(run "$DOC_SITE" "--state $STATE/cold.sqlite")" "$(run "$DOC_SITE" --no-state)" \
  "rm -f $STATE/cold.sqlite")"
row "Kalter Lauf mit Gedächtnis / mit --no-state, $DOCS Seiten" "$c s / $n s" "$(ratio "$c" "$n")×" "≤ 1.15×" ""

# 4: git dates (their own script makes the work tree).
if [ -x "$ROOT/bench/git-dates-bench.sh" ]; then
  read -r g l <<<"$(BUILD_DIR=$BUILD "$ROOT/bench/git-dates-bench.sh" --runs "$RUNS" --medians)"
  row "Git-Daten, 10.000 Dateien, 1.000 Commits / git log --name-only --format=%ct" "$g s / $l s" "$(ratio "$g" "$l")×" "≤ 2×" ""
fi

{
  echo "Gemessen $(date -u +%Y-%m-%d' '%H:%M' UTC'), $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) Kerne," \
    "Last am Ende: $(cut -d' ' -f1-3 /proc/loadavg); $RUNS Läufe je Befehl (Median), warmer Seitencache."
  echo
  echo "| Messung | Median A / B | Verhältnis | Ziel | Spitzen-RSS |"
  echo "|---|---|---|---|---|"
  printf '%s\n' "${ROWS[@]}"
} | tee "$RESULTS/memory-table.md"
