#!/usr/bin/env bash
# Whole-run timing of veldrin-cli: builds a Release tree, generates synthetic sites (bench/make-site.py)
# and times `veldrin-cli run PROJECT --yes` on each, with and without sitemap.html. Reports wall time
# (hyperfine when installed, else /usr/bin/time), CPU time and peak RSS.
#
#   bench/run-bench.sh                 10k and 100k files, 5 timed runs each
#   bench/run-bench.sh --sizes 20000 --runs 3
#   bench/run-bench.sh --profile       also: callgrind on a small site (and perf on the largest, if usable)
#   bench/run-bench.sh --kernels       also: the Google Benchmark programs of bench/ (URL check needs nginx)
#   bench/run-bench.sh --no-hyperfine  time with /usr/bin/time even where hyperfine is installed
#
# Environment: BUILD_DIR (default build-bench), BENCH_WORK (sites and results, default BUILD_DIR/bench-sites).
# Sites are kept between calls and made again only when their size, seed or the generator changed.
# Times are taken with a warm page cache: every run after the warm-up finds the site in memory.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
WORK=${BENCH_WORK:-$BUILD/bench-sites}
SIZES="10000 100000"
RUNS=5
SEED=1
PROFILE=0
KERNELS=0
PROFILE_SIZE=3000
USE_HYPERFINE=1

while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) SIZES=$2; shift 2 ;;
    --runs) RUNS=$2; shift 2 ;;
    --seed) SEED=$2; shift 2 ;;
    --profile) PROFILE=1; shift ;;
    --kernels) KERNELS=1; shift ;;
    --no-hyperfine) USE_HYPERFINE=0; shift ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "run-bench.sh: unbekannte Option $1" >&2; exit 2 ;;
  esac
done

# The program sorts and folds names with the German locale, as on a user's machine; the script's own
# number formatting stays in the C locale.
export LC_ALL=C.UTF-8
RUN_LOCALE=C.UTF-8
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then RUN_LOCALE=de_DE.UTF-8; fi

echo "== Release-Build in $BUILD" >&2
[ -f "$BUILD/CMakeCache.txt" ] ||
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDRIN_GUI=OFF -DVELDRIN_BENCH=ON >/dev/null
targets=(veldrin-cli)
[ "$KERNELS" = 1 ] && targets+=(collect_bench fileoptions_bench url_check_bench)
cmake --build "$BUILD" --target "${targets[@]}" -j2 >/dev/null
CLI=$BUILD/bin/veldrin-cli

mkdir -p "$WORK"
RESULTS=$WORK/results
mkdir -p "$RESULTS"
generator_sum=$(sha1sum "$ROOT/bench/make-site.py" | cut -c1-12)

# Makes site-<size> and its two project files unless an identical one is already there.
make_site() {
  local size=$1 dir=$WORK/site-$1
  local stamp="size=$size seed=$SEED generator=$generator_sum"
  if [ -f "$dir.stamp" ] && [ "$(cat "$dir.stamp")" = "$stamp" ]; then return; fi
  echo "== Erzeuge Website mit $size Dateien" >&2
  rm -rf "$dir" "$dir.stamp"
  # A few thousand per-file entries at 100k files: one lookup per listed file against them.
  python3 "$ROOT/bench/make-site.py" "$dir" --files "$size" --seed "$SEED" --fileattr $((size / 30)) \
    --project "$WORK/bench$size.prj.xml" --html-project "$WORK/bench$size-html.prj.xml" >&2
  echo "$stamp" >"$dir.stamp"
}

# One measured configuration: prints a table row (wall time mean±stddev and min, mean CPU times, peak RSS).
measure() {
  local size=$1 mode=$2 project=$3 label="$1 Dateien, $2"
  local cmd=(env "LC_ALL=$RUN_LOCALE" "$CLI" run "$project" --yes)
  local stats
  if [ "$USE_HYPERFINE" = 1 ] && command -v hyperfine >/dev/null; then
    local json=$RESULTS/hyperfine-$size-$mode.json
    hyperfine --warmup 1 --runs "$RUNS" --shell=none --style basic --command-name "$label" \
      --export-json "$json" "${cmd[*]}" >&2
    stats=$(python3 - "$json" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
print("%.2f ± %.2f|%.2f|%.2f|%.2f" % (r["mean"], r["stddev"] or 0, r["min"], r["user"], r["system"]))
EOF
)
  else
    "${cmd[@]}" >/dev/null 2>&1  # warm-up
    local times=$RESULTS/time-$size-$mode.txt
    : >"$times"
    for _ in $(seq "$RUNS"); do
      /usr/bin/time -f '%e %U %S' -a -o "$times" "${cmd[@]}" >/dev/null 2>&1
    done
    stats=$(awk '{w+=$1; q+=$1*$1; u+=$2; s+=$3; if (NR==1||$1<m) m=$1}
      END {sd=q/NR-(w/NR)^2; printf "%.2f ± %.2f|%.2f|%.2f|%.2f\n", w/NR, (sd>0?sqrt(sd):0), m, u/NR, s/NR}' "$times")
  fi
  # Peak RSS from one more run; hyperfine does not report memory.
  local rss
  rss=$( (/usr/bin/time -f 'RSS=%M' "${cmd[@]}" >/dev/null) 2>&1 | sed -n 's/^RSS=//p')
  local urls
  urls=$(grep -c '<loc>' "$WORK/site-$size/sitemap.xml" || true)
  IFS='|' read -r wall wmin user sys <<<"$stats"
  printf '| %7s | %-8s | %6s | %13s | %6s | %6s | %6s | %7.1f |\n' "$size" "$mode" "$urls" "$wall" "$wmin" "$user" \
    "$sys" "$(awk -v k="$rss" 'BEGIN {print k/1024}')"
}

for size in $SIZES; do make_site "$size"; done

summary=$RESULTS/summary.md
{
  echo "veldrin-cli run --yes, $(nproc) Kerne, $(date -u +%Y-%m-%dT%H:%MZ), Läufe je Zeile: $RUNS (+1 Aufwärmlauf)"
  echo
  echo '| Dateien | Ausgabe  |    URL | Wand s (M±SD) |  Min s | User s |  Sys s | RSS MiB |'
  echo '|---------|----------|--------|---------------|--------|--------|--------|---------|'
  for size in $SIZES; do
    measure "$size" xml "$WORK/bench$size.prj.xml"
    measure "$size" xml+html "$WORK/bench$size-html.prj.xml"
  done
} | tee "$summary"
echo "(Tabelle auch in $summary)" >&2

if [ "$PROFILE" = 1 ]; then
  # Instruction counts per function on a small site: exact and repeatable, unlike samples.
  if command -v valgrind >/dev/null; then
    make_site "$PROFILE_SIZE"
    out=$RESULTS/callgrind-$PROFILE_SIZE.out
    echo "== callgrind, $PROFILE_SIZE Dateien mit sitemap.html" >&2
    LC_ALL=$RUN_LOCALE valgrind --tool=callgrind --callgrind-out-file="$out" "$CLI" run "$WORK/bench$PROFILE_SIZE-html.prj.xml" --yes \
      >/dev/null 2>&1
    callgrind_annotate --inclusive=no "$out" 2>/dev/null | sed -n '1,45p' >"$RESULTS/callgrind-self.txt"
    callgrind_annotate --inclusive=yes "$out" 2>/dev/null | sed -n '1,45p' >"$RESULTS/callgrind-inclusive.txt"
    cat "$RESULTS/callgrind-self.txt"
  fi
  # Samples on the largest site, where system calls and the page cache show.
  largest=$(echo "$SIZES" | tr ' ' '\n' | sort -n | tail -1)
  if command -v perf >/dev/null && perf record -o /dev/null -- true >/dev/null 2>&1; then
    echo "== perf, $largest Dateien mit sitemap.html" >&2
    LC_ALL=$RUN_LOCALE perf record -F 999 -o "$RESULTS/perf-$largest.data" -- "$CLI" run "$WORK/bench$largest-html.prj.xml" --yes \
      >/dev/null 2>&1
    perf report -i "$RESULTS/perf-$largest.data" --sort dso,symbol --percent-limit 1 --stdio -q 2>/dev/null |
      sed 's/ *$//; s/ *-  *-$//' | grep -E '^ +[0-9]' | uniq | head -30 | tee "$RESULTS/perf-$largest.txt"
  fi
fi

if [ "$KERNELS" = 1 ]; then
  for b in fileoptions_bench collect_bench url_check_bench; do
    echo "== $b" >&2
    "$BUILD/bench/$b" --benchmark_min_time=0.2 2>&1 | tee "$RESULTS/$b.txt"
  done
fi
