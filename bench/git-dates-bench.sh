#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reading the git dates of a site against the plain history listing they come from: makes a work tree of
# 10,000 files with 1,000 commits (the same every time) and times, with hyperfine,
#   git log --name-only --format=%ct > /dev/null
# against bench/git_dates_bench (ReadGitDates) in it, and prints both and their ratio.
#
#   bench/git-dates-bench.sh              build in BUILD_DIR (default build-bench), repository kept there
#   bench/git-dates-bench.sh --runs 20    timed runs per command (default 10, after 2 warm-up runs)
#   bench/git-dates-bench.sh --no-build   use the program already built in BUILD_DIR
#   bench/git-dates-bench.sh --medians    print only "MEDIAN_READGITDATES MEDIAN_GITLOG" in seconds (memory-bench.sh)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
RUNS=10
BUILD_IT=1
MEDIANS=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) RUNS=$2; shift 2 ;;
    --no-build) BUILD_IT=0; shift ;;
    --medians) MEDIANS=1; shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "git-dates-bench.sh: unbekannte Option $1" >&2; exit 2 ;;
  esac
done
for tool in hyperfine python3 git; do
  command -v "$tool" >/dev/null || { echo "git-dates-bench.sh: $tool fehlt" >&2; exit 1; }
done
export LC_ALL=C

if [ "$BUILD_IT" = 1 ]; then
  echo "== Build in $BUILD" >&2
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDRIN_TESTS=ON -DVELDRIN_BENCH=ON >/dev/null
  cmake --build "$BUILD" --target git_dates_bench >/dev/null
fi
PROGRAM=$BUILD/bench/git_dates_bench
[ -x "$PROGRAM" ] || { echo "git-dates-bench.sh: $PROGRAM fehlt" >&2; exit 1; }

REPO=$BUILD/git-dates-site
if [ ! -e "$REPO/.git/bench-complete" ]; then
  echo "== Repository in $REPO" >&2
  rm -rf "$REPO"
  git init -q -b main "$REPO"
  # One commit with every file, then 999 commits that change 20 files each, an hour apart.
  python3 - <<'PY' | git -C "$REPO" fast-import --quiet
import random
import sys

out = sys.stdout.buffer
rnd = random.Random(1)
names = [f"teil-{i // 100:02d}/seite-{i:05d}.html" for i in range(10000)]
for c in range(1000):
    message = f"Stand {c}\n".encode()
    out.write(b"commit refs/heads/main\n")
    out.write(b"committer Bench <bench@example.invalid> %d +0000\n" % (1500000000 + c * 3600))
    out.write(b"data %d\n%s" % (len(message), message))
    for name in (names if c == 0 else rnd.sample(names, 20)):
        body = f"<html><head><title>{name} {c}</title></head><body><p>{c}</p></body></html>\n".encode()
        out.write(b"M 100644 inline %s\ndata %d\n%s" % (name.encode(), len(body), body))
    out.write(b"\n")
PY
  git -C "$REPO" reset -q --hard main
  # As in a work tree someone works in: the index's stat data settled. Right after the checkout every file
  # is as new as the index, so each status would read and hash all files again (about 100 ms more here).
  sleep 1.1
  git -C "$REPO" status --short >/dev/null
  touch "$REPO/.git/bench-complete"
fi

dated=$("$PROGRAM" "$REPO")
echo "== $dated Dateien mit Git-Datum" >&2
JSON=$(mktemp)
trap 'rm -f "$JSON"' EXIT
hyperfine --warmup 2 --runs "$RUNS" --export-json "$JSON" --style basic \
  -n "git log" "git -C '$REPO' log --name-only --format=%ct > /dev/null" \
  -n "ReadGitDates" "'$PROGRAM' '$REPO' > /dev/null" >&2
python3 - "$JSON" "$MEDIANS" <<'PY'
import json
import sys

results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
log, dates = results["git log"], results["ReadGitDates"]
if sys.argv[2] == "1":
    print(f"{dates['median']:.3f} {log['median']:.3f}")
    sys.exit(0)
print(f"git log:      {log['mean'] * 1000:8.1f} ms ± {log['stddev'] * 1000:.1f} (Median {log['median'] * 1000:.1f} ms)")
print(f"ReadGitDates: {dates['mean'] * 1000:8.1f} ms ± {dates['stddev'] * 1000:.1f} (Median {dates['median'] * 1000:.1f} ms)")
print(f"Verhältnis (Median): {dates['median'] / log['median']:.2f}")
PY
