#!/usr/bin/env bash
# The compiler launcher of the build trees (tools/ccache-env.sh): runs one compile through
# ccache so that a clone in another folder reuses what an earlier clone compiled.
#  - Paths inside the checkout are passed relative to the build folder, also those ccache
#    does not know as paths (the precompiled header CMake hands over behind -Xclang), so
#    that neither the hash nor the preprocessed text carries the clone's folder.
#  - A batch of files that CMake compiles as one ("Unity/unity_<n>_cxx.cxx") names its files
#    by absolute paths, which end up in the preprocessed text: it is compiled from a copy
#    beside it that names them relative to the checkout's include folder, or to the copy
#    where the compile has no such folder.
#  - A precompiled header holds the absolute paths of its inputs, so its bytes differ in
#    every clone and would make every file compiled with it miss. Beside it goes
#    "<header>.pch.sum": a checksum of the header's preprocessed text and of the compile
#    options, which ccache hashes instead of the header itself (CCACHE_PCH_EXTSUM).
#  - The precompiled header itself is compiled in every tree, never taken from the cache:
#    the compiler checks, when it loads one, that the files it was made from are where they
#    were, so one made in another clone fails every compile that misses the cache once that
#    clone is gone.
set -euo pipefail
base="${CCACHE_BASEDIR:-/nonexistent}"
re="$(printf '%s' "$base" | sed 's/[][\.*^$#]/\\&/g')"
args=()
out=""
pch=""
prev=""
inc=""
for a in "$@"; do
  if [ "$a" = "-I$base" ] || { [ "$prev" = "-I" ] && [ "$a" = "$base" ]; }; then
    inc=1
  fi
  if [[ "$a" == "$base"/* ]]; then
    a="$(realpath -m --relative-to="$PWD" -- "$a")"
  fi
  [ "$prev" = "-o" ] && out="$a"
  if [ "$prev" = "-c" ] && [[ "$a" == */Unity/unity_* ]] && [ -f "$a" ]; then
    copy="${a%.*}.relative.${a##*.}"
    if [ -n "$inc" ]; then
      up=""
    else
      up="$(realpath -m --relative-to="$(dirname "$a")" -- "$base")/"
    fi
    sed "s#^\#include \"$re/#\#include \"$up#" "$a" >"$copy.$$"
    if cmp -s "$copy.$$" "$copy"; then rm -f "$copy.$$"; else mv "$copy.$$" "$copy"; fi
    a="$copy"
  fi
  [ "$a" = "-emit-pch" ] && pch=1
  args+=("$a")
  prev="$a"
done
# A stale checksum beside a header compiled anew would let ccache reuse objects made with
# the old header: it goes first, and only a complete new one takes its place.
if [ -n "$pch" ] && [ -n "$out" ]; then
  rm -f "$out.sum"
fi
if [ -z "$pch" ]; then
  ccache "${args[@]}"
else
  "${args[@]}"
fi
if [ -z "$pch" ] || [ -z "$out" ]; then
  exit 0
fi
# The same compile, preprocessed only: without the output, the dependency file and the
# "-Xclang -emit-pch" pair.
pre=()
skip=0
for a in "${args[@]}"; do
  if [ $skip = 1 ]; then
    skip=0
    continue
  fi
  case "$a" in
    -o | -MF | -MT | -MQ) skip=1; continue ;;
    -MD | -MMD) continue ;;
    -emit-pch) unset 'pre[${#pre[@]}-1]'; pre=("${pre[@]}"); continue ;;
  esac
  pre+=("$a")
done
tmp="$out.sum.$$"
{
  # The options, the clone's folder left out.
  printf '%s\n' "${pre[@]}" | grep -v -e '-prefix-map=' | sed "s#$re#<checkout>#g"
  "${pre[@]}" -E -o - | sed "s#\"$re/#\"#g"
} | sha256sum >"$tmp" && mv "$tmp" "$out.sum" || rm -f "$tmp"
