#!/bin/sh
# Runs every test set and closes with one "N passed, M failed" line:
#   0. the make targets' install steps, with faked package tools
#   1. the C++ tests through the stand-in host          (build/)
#   2. the Octave suite against the Octave modules       (build/octave),
#      then nanomex_selftest
#   3. the C++ tests built with ASan and UBSan           (build/asan/)
#      and built without the AVX2 code paths              (build/baseline/)
#   4. the shipping hosts' builds                        (build/legacy/):
#      the glibc version check of their export checks, on fabricated
#      listings, then their export and import tables (what the oldest host
#      of each loads),
#      that every module the layout lists has its source, then the C++ tests
#      through the stand-in host of each target: 32-bit Linux natively, with
#      ASan and UBSan and under valgrind, 64- and 32-bit Windows under Wine,
#      32-bit Windows once more with libgcc_s_dw2-1.dll loaded first. Each
#      host runs the core suites and the suites of the modules
#      legacy/layout.txt ships for it.
#   5. part of the Octave suite in Octave under valgrind
#   6. a short run of every module's fuzzer              (build/fuzz/)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
log=$(mktemp -d)
total_pass=0
total_fail=0

gtest_set() {  # name program [arguments...]
  name=$1; shift
  echo "== $name"
  "$@" --gtest_brief=1 >"$log/$name.raw" 2>&1
  rc=$?
  tr -d '\r' <"$log/$name.raw" >"$log/$name"   # Windows programs end lines with CR LF
  cat "$log/$name"
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log/$name" | tail -1)
  f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$log/$name" | tail -1)
  p=${p:-0}; f=${f:-0}
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; echo "!! exited with status $rc"; fi
  total_pass=$((total_pass + p)); total_fail=$((total_fail + f))
}

# A set whose runner closes with "[word: ]N passed, M failed": runs the
# command from the log folder, shows its output less the lines matching
# HIDE (an extended regular expression; empty: none), and adds its counts.
# A non-zero exit with no failure counted counts as one failure.
counted_set() {  # name hide command [arguments...]
  name=$1; hide=$2; shift 2
  echo "== $name"
  (cd "$log" && "$@") >"$log/$name" 2>&1
  rc=$?
  if [ -n "$hide" ]; then grep -v -E "$hide" "$log/$name"; else cat "$log/$name"; fi
  line=$(grep -E '^([a-z_]+: )?[0-9]+ passed, [0-9]+ failed$' "$log/$name" | tail -1)
  p=$(echo "$line" | sed -n 's/^\([a-z_]*: \)\{0,1\}\([0-9]*\) passed.*/\2/p'); p=${p:-0}
  f=$(echo "$line" | sed -n 's/.*passed, \([0-9]*\) failed/\1/p'); f=${f:-1}
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; echo "!! exited with status $rc"; fi
  total_pass=$((total_pass + p)); total_fail=$((total_fail + f))
}

counted_set install "" sh "$root/tests/install/test_install_steps.sh"
# in a random order (the seed is printed): no test may depend on another
gtest_set cpp "$build/tests/nanomex_tests" --gtest_shuffle
counted_set octave "" octave-cli --no-gui --norc --quiet --no-history "$root/tests/octave/run_tests.m" "$build/octave"
counted_set selftest "" octave-cli --no-gui --norc --quiet --no-history --eval \
  "addpath ('$build/octave', '$root/toolbox'); if (! nanomex_selftest ()) exit (1); end"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  gtest_set cpp-asan "$build/asan/tests/nanomex_tests"
gtest_set cpp-baseline "$build/baseline/tests/nanomex_tests"

# Wine, headless, in a prefix of its own inside the build folder. The server
# is started detached and persistent: otherwise whoever reads a Windows
# program's output through a pipe waits for the server to exit.
wine_start() {
  export WINEPREFIX="$legacy/wine" WINEDEBUG=-all,err+module WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot -i </dev/null >/dev/null 2>&1
}
wine_stop() { wineserver -k >/dev/null 2>&1; }

legacy=$build/legacy
. "$root/legacy/layout.sh"
counted_set glibc-cap "" sh "$root/tests/legacy/test_glibc_cap.sh"
for h in glx win64 win32; do
  counted_set "exports-$h" "" sh "$root/tests/legacy/check_exports.sh" "$h" "$legacy/$h"
done
counted_set layout-sources "" sh "$root/tests/legacy/test_layout_sources.sh" "$legacy/glx"
glx_filter=--gtest_filter=$(layout_filter glx)
gtest_set cpp-glx "$legacy/glx/host/nanomex_tests" "$glx_filter"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  gtest_set cpp-glx-asan "$legacy/glx-asan/host/nanomex_tests" "$glx_filter"
gtest_set cpp-glx-valgrind valgrind -q --error-exitcode=1 --leak-check=full --soname-synonyms=somalloc=NONE \
  --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
  "$legacy/glx/host/nanomex_tests" "$glx_filter"
wine_start
gtest_set cpp-win64 wine "$legacy/win64/host/nanomex_tests.exe" --gtest_filter="$(layout_filter win64)"
gtest_set cpp-win32 wine "$legacy/win32/host/nanomex_tests.exe" --gtest_filter="$(layout_filter win32)"
# Again with the shared runtime of 32-bit MinGW programs loaded first, as
# another component of a host process may have loaded it before the modules.
NANOMEX_PRELOAD=libgcc_s_dw2-1.dll \
  gtest_set cpp-win32-preloaded wine "$legacy/win32/host/nanomex_tests.exe" --gtest_filter="$(layout_filter win32)"
wine_stop
counted_set octave-valgrind "" sh "$root/tools/valgrind-octave.sh" "$build"
counted_set fuzz-smoke "^\[" sh "$root/tools/run-fuzz.sh" "$build" "${FUZZ_SMOKE_RUNS:-20000}"

rm -rf "$log"
echo "tests: $total_pass passed, $total_fail failed"
[ "$total_fail" -eq 0 ]
