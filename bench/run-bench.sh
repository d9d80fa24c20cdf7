#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Throughput benchmark of veldrin-cli as ratios against reference programs measured in the same run.
# Builds a Release tree, makes the sites (bench/make-tree.py), installs static-sitemap-cli 2.2.8 from
# npm into the build folder, starts a local web server that answers after 20 ms (bench/delay-server.py)
# and prints one Markdown table: medians of hyperfine runs (A/B pairs), CPU times, peak RSS.
#
#   bench/run-bench.sh                full sizes: 10,000 doc pages, 100,000 small files, 1,000,000 files
#   bench/run-bench.sh --quick        2,000 / 20,000 / 200,000 files, 3 runs per command
#   bench/run-bench.sh --runs 7       timed runs per command (default 5, after one warm-up run)
#   bench/run-bench.sh --profile      also: callgrind of the doc-tree run (instructions per function)
#   bench/run-bench.sh --kernels      also: the Google Benchmark programs bench/*_bench.cpp
#
# Environment: BUILD_DIR (default build-bench). Sites are kept in BUILD_DIR/sites and made again only
# when missing. Times are taken with a warm page cache. On a shared machine wall times are noisy;
# the ratios of one run and the CPU times are what to compare.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
SITES=$BUILD/sites
RUNS=5
QUICK=0
PROFILE=0
KERNELS=0
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) QUICK=1; RUNS=3; shift ;;
    --runs) RUNS=$2; shift 2 ;;
    --profile) PROFILE=1; shift ;;
    --kernels) KERNELS=1; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "run-bench.sh: unbekannte Option $1" >&2; exit 2 ;;
  esac
done
if [ "$QUICK" = 1 ]; then DOCS=2000 SMALL=20000 MANY=200000; else DOCS=10000 SMALL=100000 MANY=1000000; fi
URLS=700

export LC_ALL=C.UTF-8
RUN_LOCALE=C.UTF-8
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then RUN_LOCALE=de_DE.UTF-8; fi
for tool in hyperfine python3 npm curl; do
  command -v "$tool" >/dev/null || { echo "run-bench.sh: $tool fehlt" >&2; exit 1; }
done

echo "== Release-Build in $BUILD" >&2
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDRIN_TESTS=ON -DVELDRIN_BENCH=ON >/dev/null
targets=(veldrin-cli read_floor head_scanner_bench)
if grep -q '^VELDRIN_GUI:BOOL=ON' "$BUILD/CMakeCache.txt"; then targets+=(gui_run_bench); fi
KERNEL_PROGRAMS=(collect_bench fileoptions_bench url_check_bench)
[ "$KERNELS" = 1 ] && targets+=("${KERNEL_PROGRAMS[@]}")
cmake --build "$BUILD" --target "${targets[@]}" -j"$(nproc)" >/dev/null
CLI=$BUILD/bin/veldrin-cli

SSCLI=$BUILD/npm/node_modules/.bin/sscli
if [ ! -x "$SSCLI" ]; then
  echo "== static-sitemap-cli 2.2.8 (npm)" >&2
  npm install --silent --prefix "$BUILD/npm" static-sitemap-cli@2.2.8 >&2
fi

mkdir -p "$SITES"
source "$ROOT/bench/bench-lib.sh"
DOC_SITE=$(site javadoc "$DOCS")
SMALL_SITE=$(site small "$SMALL")
MANY_SITE=$(site tiny "$MANY")
URL_SITE=$(site small "$URLS")

RESULTS=$BUILD/results
mkdir -p "$RESULTS"
BASE=https://bench.example/
# --no-state: these rows measure a run that reads every page (bench/memory-bench.sh measures the memory);
# --no-git-dates: the sites lie in the build folder, which may be inside a git work tree.
veldrin() { echo "env LC_ALL=$RUN_LOCALE $CLI folder $1 ${2:-$BASE} --yes --no-state --no-git-dates ${3:-}"; }
catall() { echo "bash -c 'find $1 -type f -print0 | xargs -0 cat > /dev/null'"; }

# Times two commands with hyperfine; prints "medianA medianB cpuA cpuB" (seconds; CPU = user + system).
pair() {
  local name=$1 a=$2 b=$3 json=$RESULTS/$1.json
  echo "== $name" >&2
  hyperfine --warmup 1 --runs "$RUNS" --style basic --export-json "$json" -n A "$a" -n B "$b" >&2
  python3 - "$json" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(" ".join("%.3f" % x for x in (r[0]["median"], r[1]["median"], r[0]["user"] + r[0]["system"],
                                     r[1]["user"] + r[1]["system"])))
EOF
}
# Peak RSS in MiB and wall seconds of one run.
rss() {
  local out
  out=$( (eval "/usr/bin/time -f 'RSS=%M WALL=%e' $1" >/dev/null) 2>&1 | grep -E '^RSS=' | tail -1)
  awk -v s="$out" 'BEGIN {split(s, a, /[= ]/); printf "%.0f %.2f\n", a[2] / 1024, a[4]}'
}

ROWS=()
row() { ROWS+=("| $1 | $2 | $3 | $4 | $5 | $6 |"); }

# 1, 2: the documentation tree, scanned whole.
read -r v c vc cc <<<"$(pair doc-vs-cat "$(veldrin "$DOC_SITE")" "$(catall "$DOC_SITE")")"
read -r mem _ <<<"$(rss "$(veldrin "$DOC_SITE")")"
row "veldrin-cli, Doku-Baum $DOCS Seiten / find+cat" "${v} s / ${c} s" "$(ratio "$v" "$c")×" \
  "$(ratio "$vc" "$cc")×" "≤ 1.5×" "$mem MiB"
read -r s v sc vc <<<"$(pair doc-sscli "$SSCLI -b $BASE -r $DOC_SITE -f xml -o" "$(veldrin "$DOC_SITE")")"
row "static-sitemap-cli 2.2.8 / veldrin-cli, Doku-Baum" "${s} s / ${v} s" "$(ratio "$s" "$v")× schneller" \
  "$(ratio "$sc" "$vc")×" "≥ 10×" ""

# 2b: the floor of both: every doc page opened, read and each byte looked at once, on two threads.
find "$DOC_SITE" -type f >"$RESULTS/doc-files.txt"
read -r v f vc fc <<<"$(pair doc-floor "$(veldrin "$DOC_SITE")" "$BUILD/bench/read_floor $RESULTS/doc-files.txt")"
row "veldrin-cli, Doku-Baum / nur lesen (Untergrenze, 2 Threads)" "${v} s / ${f} s" "$(ratio "$v" "$f")×" \
  "$(ratio "$vc" "$fc")×" "≤ 2.0× (CPU)" ""

# 2c: the head scanner alone over the pages in memory, best level against the reference scanner; and the same
# two rows for a real documentation copy (the Python 3.11 manual from Debian's archive), when it can be fetched.
scanner_row() {  # NAME FOLDER GOAL
  "$BUILD/bench/head_scanner_bench" "$2" "$RUNS" | tee "$RESULTS/scanner-$1.txt" >&2
  local best reference
  reference=$(awk -F'|' '/Referenz/ {gsub(/ /, "", $4); print $4}' "$RESULTS/scanner-$1.txt")
  best=$(awk -F'|' '/Blöcke/ {gsub(/ /, "", $4); v = $4} END {print v}' "$RESULTS/scanner-$1.txt")
  row "Kopf-Scanner allein, $1 im Speicher: ns CPU je Byte, beste Stufe / Referenz" "$best / $reference" "" \
    "$(ratio "$best" "$reference")×" "$3" ""
}
scanner_row Doku-Baum "$DOC_SITE" "≤ 0.4 ns"
if PYTHON_DOCS=$(python_docs); then
  scanner_row Python-Handbuch "$PYTHON_DOCS" ""
  find "$PYTHON_DOCS" -type f >"$RESULTS/python-files.txt"
  read -r v f vc fc <<<"$(pair python-floor "$(veldrin "$PYTHON_DOCS")" "$BUILD/bench/read_floor $RESULTS/python-files.txt")"
  row "veldrin-cli, Python-Handbuch / nur lesen (Untergrenze, 2 Threads)" "${v} s / ${f} s" "$(ratio "$v" "$f")×" \
    "$(ratio "$vc" "$fc")×" "" ""
fi

# 3: many small files.
read -r v c vc cc <<<"$(pair small-vs-cat "$(veldrin "$SMALL_SITE")" "$(catall "$SMALL_SITE")")"
read -r mem _ <<<"$(rss "$(veldrin "$SMALL_SITE")")"
row "veldrin-cli, $SMALL kleine Dateien / find+cat" "${v} s / ${c} s" "$(ratio "$v" "$c")×" "$(ratio "$vc" "$cc")×" \
  "≤ 1.5×" "$mem MiB"

# 4: URL check against a server that answers after 20 ms.
python3 "$ROOT/bench/delay-server.py" 0.02 >"$RESULTS/server.port" &
SERVER=$!
trap 'kill $SERVER 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$RESULTS/server.port" ] && break; sleep 0.1; done
LOCAL=http://127.0.0.1:$(cat "$RESULTS/server.port")/
eval "$(veldrin "$URL_SITE" "$LOCAL")" >/dev/null 2>&1 || true
grep -o '<loc>[^<]*</loc>' "$URL_SITE/sitemap.xml" | sed 's/<[^>]*>//g; s/&amp;/\&/g' | sed 's/^/url = /' >"$RESULTS/urls.curl"
count=$(wc -l <"$RESULTS/urls.curl")
read -r v c vc cc <<<"$(pair url-check "$(veldrin "$URL_SITE" "$LOCAL" --check-url)" \
  "curl -Z --parallel-max 8 -s -I -o /dev/null -K $RESULTS/urls.curl")"
row "URL-Prüfung, $count URL, Server 20 ms / curl -Z --parallel-max 8 -I" "${v} s / ${c} s" "$(ratio "$v" "$c")×" \
  "$(ratio "$vc" "$cc")×" "≤ 1.25×" ""

# 5: the desktop run against the same run without a window, in one process.
GUI=$BUILD/bench/gui_run_bench
if [ -x "$GUI" ]; then
  echo "== Fenster / Kern" >&2
  read -r w k r < <(QT_QPA_PLATFORM=offscreen LC_ALL=$RUN_LOCALE "$GUI" "$DOC_SITE" "$RUNS" | tee "$RESULTS/gui.txt" | tail -1)
  row "Lauf im Fenster / Lauf ohne Fenster (gleicher Prozess), Doku-Baum" "${w} s / ${k} s" "${r}×" "" "≤ 1.1×" ""
else
  row "Lauf im Fenster / Lauf ohne Fenster" "–" "nicht gebaut (Qt fehlt)" "" "≤ 1.1×" ""
fi

# 6: a million files: time and peak memory of one run (after a warm-up run), and per file.
eval "$(veldrin "$MANY_SITE")" >/dev/null 2>&1
read -r mem wall <<<"$(rss "$(veldrin "$MANY_SITE")")"
read -r _ catwall <<<"$(rss "$(catall "$MANY_SITE")")"
read -r mem_small _ <<<"$(rss "$(veldrin "$SMALL_SITE")")"
row "veldrin-cli, $MANY Dateien / find+cat (je ein Lauf)" "$wall s / $catwall s" "$(ratio "$wall" "$catwall")×" "" \
  "≤ 10 s, ≤ 600 MB" "$mem MiB ($SMALL Dateien: $mem_small MiB)"

{
  echo "Gemessen $(date -u +%Y-%m-%d' '%H:%M' UTC'), $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) Kerne," \
    "Last am Ende: $(cut -d' ' -f1-3 /proc/loadavg); $RUNS Läufe je Befehl (Median), warmer Seitencache."
  echo
  echo "| Messung | Median A / B | Verhältnis (Wand) | Verhältnis (CPU) | Ziel | Spitzen-RSS |"
  echo "|---|---|---|---|---|---|"
  printf '%s\n' "${ROWS[@]}"
} | tee "$RESULTS/table.md"
echo "(Tabelle auch in $RESULTS/table.md)" >&2

if [ "$PROFILE" = 1 ] && command -v valgrind >/dev/null; then
  out=$RESULTS/callgrind.out
  LC_ALL=$RUN_LOCALE valgrind --tool=callgrind --callgrind-out-file="$out" "$CLI" folder "$DOC_SITE" "$BASE" --yes \
    --threads 1 >/dev/null 2>&1
  callgrind_annotate --inclusive=no "$out" 2>/dev/null | sed -n '1,40p' | tee "$RESULTS/callgrind-self.txt"
fi

if [ "$KERNELS" = 1 ]; then
  for b in "${KERNEL_PROGRAMS[@]}"; do
    echo "== $b" >&2
    "$BUILD/bench/$b" --benchmark_min_time=0.2 2>&1 | tee "$RESULTS/$b.txt"
  done
fi
