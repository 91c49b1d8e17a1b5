#!/usr/bin/env bash
# Installs what is missing, builds the program configuration and starts Kolvane; the
# arguments go to the program (a project file to open, "-log" for the diagnostic log).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir="$("$here/tools/setup.sh" run | tail -n 1)"
cmake --build "$dir" -j "$(nproc)"
exec "$dir/bin/kolvane" "$@"
