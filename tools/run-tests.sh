#!/bin/sh
# Runs every test set and closes with one "N passed, M failed" line:
#   1. the C++ tests through the stand-in host          (build/)
#   2. the Octave suite against the Octave modules       (build/octave)
#   3. the C++ tests built with ASan and UBSan           (build/asan/)
#   4. a short run of every module's fuzzer              (build/fuzz/)
# Each later issue's sets join here.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
log=$(mktemp -d)
total_pass=0
total_fail=0

gtest_set() {  # name binary
  name=$1; bin=$2
  echo "== $name"
  "$bin" --gtest_brief=1 >"$log/$name" 2>&1
  rc=$?
  cat "$log/$name"
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log/$name" | tail -1)
  f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$log/$name" | tail -1)
  p=${p:-0}; f=${f:-0}
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi   # crashed or sanitizer report
  total_pass=$((total_pass + p)); total_fail=$((total_fail + f))
}

octave_set() {
  echo "== octave"
  (cd "$log" && octave-cli --no-gui --norc --quiet "$root/tests/octave/run_tests.m" "$build/octave") \
    >"$log/octave" 2>&1
  rc=$?
  grep -v "ignoring const execution_exception" "$log/octave"
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log/octave" | tail -1)
  p=$(echo "$line" | sed -n 's/^\([0-9]*\) passed.*/\1/p'); p=${p:-0}
  f=$(echo "$line" | sed -n 's/.*passed, \([0-9]*\) failed/\1/p'); f=${f:-1}
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  total_pass=$((total_pass + p)); total_fail=$((total_fail + f))
}

fuzz_set() {  # a short run of every module's fuzzer
  echo "== fuzz (smoke)"
  sh "$root/tools/run-fuzz.sh" "$build" "${FUZZ_SMOKE_RUNS:-20000}" >"$log/fuzz" 2>&1
  rc=$?
  cat "$log/fuzz" | grep -v "^\[" | tail -20
  line=$(grep -E '^fuzz: [0-9]+ passed, [0-9]+ failed$' "$log/fuzz" | tail -1)
  p=$(echo "$line" | sed -n 's/^fuzz: \([0-9]*\) passed.*/\1/p'); p=${p:-0}
  f=$(echo "$line" | sed -n 's/.*passed, \([0-9]*\) failed/\1/p'); f=${f:-1}
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  total_pass=$((total_pass + p)); total_fail=$((total_fail + f))
}

gtest_set cpp "$build/tests/nanomex_tests"
octave_set
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  gtest_set cpp-asan "$build/asan/tests/nanomex_tests"
fuzz_set

rm -rf "$log"
echo "tests: $total_pass passed, $total_fail failed"
[ "$total_fail" -eq 0 ]
