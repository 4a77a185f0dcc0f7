#!/bin/sh
# A module that legacy/layout.txt lists for a host must have its source: one
# renamed away (a copy of the sources with modules/<module>.cpp moved aside)
#   - stops the configuration of that host's build, naming the module;
#   - fails tests/legacy/check_exports.sh on that host's built set, naming it.
# Closes with "layout_sources: N passed, M failed".
#
#   tests/legacy/test_layout_sources.sh GLX_DIR    (the built 32-bit Linux set)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$root/legacy/layout.sh"

pass=0
fail=0
check() {  # description, condition, log
  if eval "$2"; then
    pass=$((pass + 1)); echo "ok      $1"
  else
    fail=$((fail + 1)); echo "FAILED  $1"; sed 's/^/          /' "$3" | tail -20
  fi
}

module=$(layout_modules glx | tail -1)
src=$tmp/src
mkdir -p "$src"
(cd "$root" && tar cf - cmake core host legacy modules tests) | (cd "$src" && tar xf -)
mv "$src/modules/$module.cpp" "$src/modules/$module.cpp.renamed"

cmake -S "$src/legacy" -B "$tmp/cmake" -DCMAKE_TOOLCHAIN_FILE="$src/legacy/toolchain-glx.cmake" \
  -DNANOMEX_TESTS=OFF -DNANOMEX_OUT_DIR="$tmp/out" >"$tmp/configure.log" 2>&1
status=$?
check "configuring the glx set without modules/$module.cpp stops and names $module" \
      "[ $status -ne 0 ] && grep -q 'layout.txt lists modules without a source' '$tmp/configure.log' &&
       grep -q '$module' '$tmp/configure.log'" "$tmp/configure.log"

sh "$src/tests/legacy/check_exports.sh" glx "$dir" >"$tmp/exports.log" 2>&1
status=$?
check "check_exports.sh glx without modules/$module.cpp fails for $module" \
      "[ $status -ne 0 ] && grep -q '^FAIL  $module.mexglx: .*modules/$module.cpp does not exist' '$tmp/exports.log'" \
      "$tmp/exports.log"

echo "layout_sources: $pass passed, $fail failed"
[ "$fail" -eq 0 ]
