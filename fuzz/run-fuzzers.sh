#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets (clang, build tree build-fuzz) and runs each for a while.
#
#   fuzz/run-fuzzers.sh                 every target, 60 s each
#   fuzz/run-fuzzers.sh 180 mask_fuzz   one target, 180 s
#
# Seeds come from fuzz/corpus/<target>/ (left unchanged); what the fuzzer adds goes to
# build-fuzz/fuzz-corpus/<target>/ (emptied first with FUZZ_FRESH_CORPUS=1, so that a run starts from
# the seeds alone), crashes to build-fuzz/fuzz-artifacts/<target>/ (crash-*, leak-*, timeout-*).
# Replay one with: build-fuzz/fuzz/<target> FILE. Exit code 1 when any target failed.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
SECONDS_EACH=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$ROOT"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

command -v clang++ >/dev/null || { echo "run-fuzzers.sh: clang++ fehlt (Debian-Paket clang)" >&2; exit 2; }
[ -f "$BUILD/CMakeCache.txt" ] ||
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVELDRIN_GUI=OFF -DVELDRIN_TESTS=OFF \
    -DVELDRIN_FUZZ=ON >/dev/null
build_log=$BUILD/fuzz-build.log
cmake --build "$BUILD" --target "${targets[@]}" -j"$(nproc)" >"$build_log" 2>&1 || { cat "$build_log" >&2; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for t in "${targets[@]}"; do
  work=$BUILD/fuzz-corpus/$t
  artifacts=$BUILD/fuzz-artifacts/$t/
  [ "${FUZZ_FRESH_CORPUS:-0}" = 1 ] && rm -rf "$work"
  mkdir -p "$work" "$artifacts"
  args=(-max_total_time="$SECONDS_EACH" -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts")
  [ -f "$ROOT/fuzz/dict/$t.dict" ] && args+=(-dict="$ROOT/fuzz/dict/$t.dict")
  echo "== $t, $SECONDS_EACH s" >&2
  log=$BUILD/fuzz-artifacts/$t.log
  if "$BUILD/fuzz/$t" "${args[@]}" "$work" "$ROOT/fuzz/corpus/$t" >"$log" 2>&1; then
    grep -E '^(#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" >&2 || true
  else
    failed+=("$t")
    grep -E 'ERROR|SUMMARY|Test unit written|==[0-9]+==' "$log" | head -8 >&2 || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fehler gefunden in: ${failed[*]} (Logs und Eingaben unter $BUILD/fuzz-artifacts/)" >&2
  exit 1
fi
echo "Keine Fehler gefunden." >&2
