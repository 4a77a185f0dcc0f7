#!/bin/sh
# Builds the fuzzers with clang into <build>/fuzz and runs every module's
# fuzzer for RUNS calls (default 200000), starting from its seed calls (the
# registry of valid calls, tests/calls.h) and the inputs of earlier
# findings (tests/fuzz/regressions/<module>/). Prints, per module, the
# libFuzzer seed of its run, the calls made and the findings (crashes,
# sanitizer reports, hangs over a second, errors without a nanomex:
# identifier, arguments changed where they must not be, leaks), and closes
# with "N passed, M failed" over the modules. Findings are kept in
# <build>/fuzz/findings/<module>/.
#   tools/run-fuzz.sh [build] [runs]
#   FUZZ_SEED=n     the same libFuzzer seed for every module (default: a
#                   fresh one per module, printed, so a run can be repeated)
#   FUZZ_JOBS=n     modules fuzzed at once (default 1)
#   MODULES="a b"   only these modules
#   FUZZ_COVERAGE=1 then replays every module's corpus through a copy of the
#                   fuzzers built with clang's source coverage (<build>/fuzz-cov,
#                   needs llvm-cov and llvm-profdata) and prints each module's
#                   region and branch coverage; the branch counts line by line
#                   are in <build>/fuzz-cov/<module>.txt
set -u
root=$(cd "$(dirname "$0")/.." && pwd)

# One module: tools/run-fuzz.sh --one <fuzz dir> <runs> <module> <seed>;
# its line goes to <fuzz dir>/findings/<module>.line, its finding count to
# <fuzz dir>/findings/<module>.count.
if [ "${1:-}" = --one ]; then
  fz=$2; runs=$3; m=$4; seed=$5
  corpus=$fz/corpus/$m; found=$fz/findings/$m
  rm -rf "$corpus" "$found"; mkdir -p "$corpus" "$found"
  line=$fz/findings/$m.line
  if ! "$fz/fuzz/fuzz_seeds" "$m" "$corpus" >"$found/seeds.log" 2>&1; then
    { printf "%-34s %10s %12s %9s\n" "$m" "$seed" "no seeds" 1; cat "$found/seeds.log"; } >"$line"
    echo 1 >"$fz/findings/$m.count"
    exit 0
  fi
  # inputs of earlier findings run again every time
  [ -d "$root/tests/fuzz/regressions/$m" ] && cp "$root/tests/fuzz/regressions/$m"/* "$corpus/"
  "$fz/fuzz/fuzz_$m" -seed="$seed" -runs="$runs" -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=4096 \
       -max_len=8192 -print_final_stats=1 -artifact_prefix="$found/" "$corpus" >"$found/log" 2>&1
  rc=$?
  calls=$(sed -n 's/^stat::number_of_executed_units: *//p' "$found/log" | tail -1)
  n=$(find "$found" -type f ! -name log ! -name seeds.log | wc -l)
  if [ "$rc" -ne 0 ] && [ "$n" -eq 0 ]; then n=1; fi
  {
    printf "%-34s %10s %12s %9d\n" "$m" "$seed" "${calls:-?}" "$n"
    [ "$n" -eq 0 ] || grep -m3 -E "FINDING|ERROR|SUMMARY" "$found/log"
  } >"$line"
  echo "$n" >"$fz/findings/$m.count"
  exit 0
fi

build=${1:-$root/build}
runs=${2:-${RUNS:-200000}}
fz=$build/fuzz
mkdir -p "$build"
jobs=$(nproc 2>/dev/null || echo 2)

CC=clang CXX=clang++ cmake -S "$root" -B "$fz" -DCMAKE_BUILD_TYPE=Debug -DNANOMEX_FUZZ=ON \
  -DNANOMEX_OCTAVE=OFF -DNANOMEX_TESTS=OFF -DNANOMEX_MATLAB=OFF >"$fz.log" 2>&1 || { cat "$fz.log"; exit 1; }
cmake --build "$fz" -j "${JOBS:-$jobs}" >>"$fz.log" 2>&1 || { tail -40 "$fz.log"; exit 1; }

# Every module source is fuzzed; one without a fuzzer is a failure.
list=$fz/modules.txt
: >"$list"
for src in "$root"/modules/*.cpp; do
  m=$(basename "$src" .cpp)
  if [ -n "${MODULES:-}" ]; then
    case " $MODULES " in *" $m "*) ;; *) continue ;; esac
  fi
  # a fresh seed per module unless one is given (libFuzzer's 0 means "pick one")
  seed=${FUZZ_SEED:-}
  [ -n "$seed" ] || seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
  [ "$seed" = 0 ] && seed=1
  echo "$m $seed" >>"$list"
done

printf "%-34s %10s %12s %9s\n" module seed calls findings
mkdir -p "$fz/findings"
rm -f "$fz"/findings/*.line "$fz"/findings/*.count
while read -r m seed; do
  if [ -x "$fz/fuzz/fuzz_$m" ]; then
    echo "$m $seed"
  else
    printf "%-34s %10s %12s %9s\n" "$m" "$seed" "no fuzzer" 1 >"$fz/findings/$m.line"
    echo 1 >"$fz/findings/$m.count"
  fi
done <"$list" | xargs -P "${FUZZ_JOBS:-1}" -L 1 sh "$root/tools/run-fuzz.sh" --one "$fz" "$runs"
ok=0; bad=0
while read -r m seed; do
  cat "$fz/findings/$m.line" 2>/dev/null || printf "%-34s %10s %12s %9s\n" "$m" "$seed" "?" 1
  n=$(cat "$fz/findings/$m.count" 2>/dev/null || echo 1)
  if [ "$n" = 0 ]; then ok=$((ok + 1)); else bad=$((bad + 1)); fi
done <"$list"

if [ "${FUZZ_COVERAGE:-0}" = 1 ]; then
  cov=$build/fuzz-cov
  if ! command -v llvm-cov >/dev/null || ! command -v llvm-profdata >/dev/null; then
    echo "coverage: llvm-cov and llvm-profdata are needed (Debian package llvm)"
  elif CC=clang CXX=clang++ cmake -S "$root" -B "$cov" -DCMAKE_BUILD_TYPE=Debug -DNANOMEX_FUZZ=ON \
         -DNANOMEX_OCTAVE=OFF -DNANOMEX_TESTS=OFF -DNANOMEX_MATLAB=OFF \
         "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping" \
         -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate >"$cov.log" 2>&1 &&
       cmake --build "$cov" -j "${JOBS:-$jobs}" >>"$cov.log" 2>&1; then
    printf "%-34s %16s %16s\n" "coverage of modules/<module>.cpp" regions branches
    while read -r m seed; do
      [ -x "$cov/fuzz/fuzz_$m" ] && [ -d "$fz/corpus/$m" ] || continue
      rm -f "$cov/$m".*.profraw
      if ! LLVM_PROFILE_FILE="$cov/$m.all.profraw" "$cov/fuzz/fuzz_$m" -runs=0 \
           -artifact_prefix="$cov/" "$fz/corpus/$m" >"$cov/$m.log" 2>&1; then
        # an input that still fails ends the replay: then one input at a time
        rm -f "$cov/$m".*.profraw
        for f in "$fz/corpus/$m"/*; do
          LLVM_PROFILE_FILE="$cov/$m.%p.profraw" "$cov/fuzz/fuzz_$m" -artifact_prefix="$cov/" "$f" \
            >>"$cov/$m.log" 2>&1
        done
      fi
      llvm-profdata merge -sparse "$cov/$m".*.profraw -o "$cov/$m.profdata" || continue
      llvm-cov show "$cov/fuzz/fuzz_$m" -instr-profile="$cov/$m.profdata" -show-branches=count \
        "$root/modules/$m.cpp" "$root/core" >"$cov/$m.txt" 2>&1
      # the TOTAL line: regions, missed, cover, ..., branches, missed, cover
      llvm-cov report "$cov/fuzz/fuzz_$m" -instr-profile="$cov/$m.profdata" "$root/modules/$m.cpp" |
        awk -v m="$m" '$1 == "TOTAL" { printf "%-34s %7s of %6s %7s of %6s\n", m, $4, $2, $13, $11 }'
    done <"$list"
  else
    tail -20 "$cov.log"
  fi
fi
echo "fuzz: $ok passed, $bad failed"
[ "$bad" -eq 0 ]
