# Sourced by the set-up scripts: the compiler launcher as CMake arguments. ccache may
# reuse objects built with precompiled headers only with these sloppiness settings.
launcher=()
if command -v ccache >/dev/null; then
  cache="env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
  launcher=("-DCMAKE_C_COMPILER_LAUNCHER=$cache" "-DCMAKE_CXX_COMPILER_LAUNCHER=$cache")
fi
