#!/bin/sh
# Builds the fuzzers with clang into <build>/fuzz and runs every module's
# fuzzer for RUNS calls (default 200000), starting from its seed calls.
# Prints, per module, the calls made and the findings (crashes, sanitizer
# reports, hangs over a second, errors without a nanomex: identifier,
# arguments changed where they must not be, leaks), and closes with
# "N passed, M failed" over the modules. Findings are kept in
# <build>/fuzz/findings/<module>/.
#   tools/run-fuzz.sh [build] [runs]      (MODULES="a b" limits the modules)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-${RUNS:-200000}}
fz=$build/fuzz
jobs=$(nproc 2>/dev/null || echo 2)

CC=clang CXX=clang++ cmake -S "$root" -B "$fz" -DCMAKE_BUILD_TYPE=Debug -DNANOMEX_FUZZ=ON \
  -DNANOMEX_OCTAVE=OFF -DNANOMEX_TESTS=OFF -DNANOMEX_MATLAB=OFF >"$fz.log" 2>&1 || { cat "$fz.log"; exit 1; }
cmake --build "$fz" -j "$jobs" >>"$fz.log" 2>&1 || { tail -40 "$fz.log"; exit 1; }

ok=0; bad=0
printf "%-34s %12s %9s\n" module calls findings
for f in "$fz"/fuzz/fuzz_*; do
  m=$(basename "$f"); m=${m#fuzz_}
  [ "$m" = seeds ] && continue
  if [ -n "${MODULES:-}" ]; then
    case " $MODULES " in *" $m "*) ;; *) continue ;; esac
  fi
  corpus=$fz/corpus/$m; found=$fz/findings/$m
  rm -rf "$corpus" "$found"; mkdir -p "$corpus" "$found"
  "$fz/fuzz/fuzz_seeds" "$m" "$corpus" >/dev/null
  # inputs of earlier findings run again every time
  [ -d "$root/tests/fuzz/regressions/$m" ] && cp "$root/tests/fuzz/regressions/$m"/* "$corpus/"
  "$f" -runs="$runs" -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=4096 -max_len=8192 -print_final_stats=1 \
       -artifact_prefix="$found/" "$corpus" >"$found/log" 2>&1
  rc=$?
  calls=$(sed -n 's/^stat::number_of_executed_units: *//p' "$found/log" | tail -1)
  n=$(find "$found" -type f ! -name log | wc -l)
  if [ "$rc" -ne 0 ] && [ "$n" -eq 0 ]; then n=1; fi
  printf "%-34s %12s %9d\n" "$m" "${calls:-?}" "$n"
  if [ "$n" -eq 0 ]; then ok=$((ok + 1)); else bad=$((bad + 1)); grep -m3 -E "FINDING|ERROR|SUMMARY" "$found/log"; fi
done
echo "fuzz: $ok passed, $bad failed"
[ "$bad" -eq 0 ]
