#!/bin/sh
# Writes the Octave package tarball <build>/nanomex-<version>.tar.gz:
#   DESCRIPTION, COPYING, INDEX
#   inst/       the toolbox's m-files that are not module help files
#   src/        Makefile (empty FILES), cxxflags.txt, modules/, core/, help/ (module help files)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
version=$(cat "$root/VERSION")
stage=$(mktemp -d)
pkg=$stage/nanomex
mkdir -p "$pkg/inst" "$pkg/src/modules" "$pkg/src/core" "$pkg/src/help"

sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u +%Y-%m-%d)/" \
  "$root/tools/pkg/DESCRIPTION" >"$pkg/DESCRIPTION"
cp "$root/COPYING" "$pkg/COPYING"
cp "$root/tools/pkg/Makefile" "$pkg/src/Makefile"
cp "$root/cmake/cxxflags.txt" "$pkg/src/cxxflags.txt"   # the flags the Makefile reads
echo " " >"$pkg/src/FILES"   # nothing for pkg to copy: the Makefile places the files
cp "$root"/modules/*.cpp "$pkg/src/modules/"
cp "$root"/core/*.h "$pkg/src/core/"

modules=""
for src in "$root"/modules/*.cpp; do
  m=$(basename "$src" .cpp)
  modules="$modules $m"
  [ -f "$root/toolbox/$m.m" ] && cp "$root/toolbox/$m.m" "$pkg/src/help/"
done
others=""
for f in "$root"/toolbox/*.m; do
  m=$(basename "$f" .m)
  case " $modules nanomex_build " in *" $m "*) continue ;; esac
  cp "$f" "$pkg/inst/"
  others="$others $m"
done
# The toolbox's private helpers and the demo's steps keep their folders.
cp -r "$root/toolbox/private" "$root/toolbox/demo" "$pkg/inst/"

{
  echo "nanomex >> nanomex"
  echo "Modules"
  for m in $modules; do echo " $m"; done
  echo "Tools"
  for m in $others; do echo " $m"; done
} >"$pkg/INDEX"

mkdir -p "$build"
tar -C "$stage" -czf "$build/nanomex-$version.tar.gz" nanomex
rm -rf "$stage"
echo "$build/nanomex-$version.tar.gz"
