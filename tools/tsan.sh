#!/usr/bin/env bash
# Builds the background job queue's tests (and the downloads its jobs make), and the tests
# of the picture dialogs' thumbnail workers and folder watch, with ThreadSanitizer in their
# own tree, and runs them.
#   tools/tsan.sh            -> build-tsan/
#   BUILD_DIR=... tools/tsan.sh
#   JOBS=3 tools/tsan.sh     -> at most 3 compilers at once
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${BUILD_DIR:-$here/build-tsan}"
source "$here/tools/ccache-env.sh"
cmake -S "$here" -B "$dir" -G Ninja "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKV_SANITIZE=OFF -DKV_TSAN=ON -DKV_FUZZ=OFF -DKV_TESTS=ON >/dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target test_threads test_ui_threads
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tools/tsan.supp:${TSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
"$dir/tests/test_threads" "$@"
"$dir/tests/test_ui_threads" "$@"
