# Sourced by the set-up scripts: the compiler launcher as CMake arguments. ccache may
# reuse objects built with precompiled headers only with these sloppiness settings. Paths
# inside the checkout count relative to it, the working folder is left out of the hash and
# precompiled headers count by their checksum (tools/ccache-compile.sh), so that a fresh
# clone in another folder reuses what an earlier clone compiled.
launcher=()
if command -v ccache >/dev/null; then
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  cache="env;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=1;CCACHE_PCH_EXTSUM=1;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;$root/tools/ccache-compile.sh"
  launcher=("-DCMAKE_C_COMPILER_LAUNCHER=$cache" "-DCMAKE_CXX_COMPILER_LAUNCHER=$cache")
fi
