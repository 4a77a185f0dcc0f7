#!/bin/sh
# Runs Octave test files, and one checked call of every module, in Octave
# under valgrind (memcheck, leaks included), and counts the errors that
# valgrind attributes to the modules' code: any error or definitely lost
# block with a frame in a module file (.mex) or in the toolbox's sources.
# Octave's own reports are not ours and are left out.
#   tools/valgrind-octave.sh <build> [test_name ...]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift 2>/dev/null || true
tests=${*:-test_squash_interp test_column_swap test_patch_gather test_projection_tree_eval}
log=$(mktemp -d)

run() {  # name, Octave code
  valgrind --tool=memcheck --keep-debuginfo=yes --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --num-callers=30 --log-file="$log/$1.vg" \
    octave-cli --no-gui --norc --quiet --eval "$2" >"$log/$1.out" 2>&1
  rc=$?
  ours=$(awk '
    /^==[0-9]+== *$/ { if (blk ~ /\.mex\)|mexFunction|\/modules\/|\/core\//) n++; blk = ""; next }
    /^==[0-9]+== / { blk = blk "\n" $0 }
    END { if (blk ~ /\.mex\)|mexFunction|\/modules\/|\/core\//) n++; print n + 0 }' "$log/$1.vg")
  summary=$(grep -m1 "ERROR SUMMARY" "$log/$1.vg" | sed 's/^==[0-9]*== //')
  if [ "$rc" -eq 0 ] && [ "$ours" -eq 0 ]; then
    ok=$((ok + 1)); printf "%-32s ok      (%s)\n" "$1" "$summary"
  else
    bad=$((bad + 1)); printf "%-32s FAILED  exit %s, %s error(s) in the modules' code (%s)\n" \
      "$1" "$rc" "$ours" "$summary"
    awk '/^==[0-9]+== *$/ { if (blk ~ /\.mex\)|mexFunction|\/modules\/|\/core\//) print blk; blk = ""; next }
         /^==[0-9]+== / { blk = blk "\n" $0 }' "$log/$1.vg" | head -60
    tail -20 "$log/$1.out"
  fi
}

ok=0; bad=0
paths="addpath ('$build/octave', '$root/tests/octave', '$root/toolbox');"
for t in $tests; do
  run "$t" "$paths [n, m] = test ('$t', 'quiet'); if (n < m), exit (1); end"
done
run smoke_calls "$paths c = nanomex_smoke_calls (); for k = fieldnames (c)', c.(k{1}) (); end"
rm -rf "$log"
echo "valgrind: $ok passed, $bad failed"
[ "$bad" -eq 0 ]
