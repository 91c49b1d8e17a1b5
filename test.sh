#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (ASan + UBSan, fuzzers) and
# runs every test. Arguments go to ctest: "./test.sh -R foundation" runs one program,
# "GTEST_FILTER='Xml*' ./test.sh -R foundation" some of its tests. With arguments, the
# ThreadSanitizer run is left out unless KV_TSAN=1.
set -euo pipefail
start=$(date +%s)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir="$("$here/tools/setup.sh" test | tail -n 1)"
cmake --build "$dir" -j "$(nproc)"
echo "Build: $(( $(date +%s) - start )) s"
# The leak checker's walk over the threads at a program's end can crash on the
# dynamic thread-local blocks of a thread that is just ending (this compiler's runtime
# follows them through __tls_get_addr); without that following it only counts fewer
# places as roots, so it misses no leak.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
# Font caches are built once here, not by each test program.
fc-cache >/dev/null 2>&1 || true
# The job queue's threads under ThreadSanitizer, built and run in their own tree beside the
# tests, at a lower priority: it takes the cores the tests leave idle (their walks wait for
# an X server or a child program) and slows them as little as it can; its result counts as
# a test's does.
tsan=""
if [ $# -eq 0 ] || [ -n "${KV_TSAN:-}" ]; then
  JOBS="$(( ($(nproc) + 1) / 2 ))" nice -n 10 "$here/tools/tsan.sh" >"$dir/tsan.log" 2>&1 &
  tsan=$!
  trap 'kill "$tsan" 2>/dev/null || true' EXIT
fi
cd "$dir"
# A fresh tree starts the longest tests first, from the durations of an earlier run; ctest
# keeps its own figures from then on. A process the file does not name yet (a new walk, the
# shards of a program whose number of cases changed) is taken as a minute long: unknown, ctest
# would start it last, after the cores had run out of other work.
if [ ! -s Testing/Temporary/CTestCostData.txt ]; then
  mkdir -p Testing/Temporary
  { cat "$here/tests/test-durations.txt"
    ctest -N | sed -n 's/^ *Test *#[0-9]*: //p' |
      awk 'NR == FNR { known[$1] = 1; next } !($1 in known) { print $1 " 1 60" }' "$here/tests/test-durations.txt" -
  } >Testing/Temporary/CTestCostData.txt
fi
rm -rf test-results
rc=0
# One process more than cores: some tests wait for an X server, a print scheduler or a
# child process, and the spare one fills those gaps.
ctest --output-on-failure -j "$(( $(nproc) + 1 ))" --output-junit ctest-results.xml "$@" || rc=$?
if [ -n "$tsan" ]; then
  if wait "$tsan"; then
    tail -n 3 "$dir/tsan.log"
  else
    cat "$dir/tsan.log"
    echo "The ThreadSanitizer run failed (its log: $dir/tsan.log)"
    rc=1
  fi
  trap - EXIT
fi
python3 "$here/tools/test_summary.py" "$dir" "$start" || true
exit $rc
