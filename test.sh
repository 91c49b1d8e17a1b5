#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (ASan + UBSan, fuzzers) and
# runs every test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir="$("$here/tools/setup.sh" test | tail -n 1)"
cmake --build "$dir" -j "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
# The job queue's threads under ThreadSanitizer first, then every test.
"$here/tools/tsan.sh" >"$dir/tsan.log" 2>&1 || { cat "$dir/tsan.log"; exit 1; }
tail -n 3 "$dir/tsan.log"
cd "$dir"
ctest --output-on-failure -j "$(nproc)" "$@"
