#!/bin/sh
# Runs Octave test files, and one checked call of every module, in Octave
# under valgrind (memcheck, leaks included), and counts the errors that
# valgrind attributes to the modules' code: an error or a definitely lost
# block whose innermost frame outside valgrind's allocator lies in a module
# file (.mex). Octave's own reports (including blocks that Octave's mx
# functions allocate and lose while a module calls them) are not ours and
# are left out.
#   tools/valgrind-octave.sh <build> [test_name ...]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift 2>/dev/null || true
tests=${*:-test_squash_interp test_column_swap test_patch_gather test_projection_tree_eval}
log=$(mktemp -d)

# One error block per blank valgrind line; a block is ours when its first
# stack frame that is not valgrind's own allocator is in a .mex file (or,
# with debugging information, in its entry point or one of its sources).
ours_awk='
  function judge() {
    if (top ~ /\.mex\)|mexFunction|\.(cpp|h):[0-9]+\)/) { n++; if (show) print blk }
    blk = ""; top = ""
  }
  /^==[0-9]+== *$/ { judge(); next }
  /^==[0-9]+== / {
    blk = blk "\n" $0
    if (top == "" && $0 ~ /(at|by) 0x/ && $0 !~ /vgpreload/) top = $0
  }
  END { judge(); if (!show) print n + 0 }'

run() {  # name, Octave code
  valgrind --tool=memcheck --keep-debuginfo=yes --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --num-callers=30 --log-file="$log/$1.vg" \
    octave-cli --no-gui --norc --quiet --no-history --eval "$2" >"$log/$1.out" 2>&1
  rc=$?
  ours=$(awk "$ours_awk" "$log/$1.vg")
  summary=$(grep -m1 "ERROR SUMMARY" "$log/$1.vg" | sed 's/^==[0-9]*== //')
  if [ "$rc" -eq 0 ] && [ "$ours" -eq 0 ]; then
    ok=$((ok + 1)); printf "%-32s ok      (%s)\n" "$1" "$summary"
  else
    bad=$((bad + 1)); printf "%-32s FAILED  exit %s, %s error(s) in the modules' code (%s)\n" \
      "$1" "$rc" "$ours" "$summary"
    awk -v show=1 "$ours_awk" "$log/$1.vg" | head -60
    tail -20 "$log/$1.out"
  fi
}

ok=0; bad=0
paths="addpath ('$build/octave', '$build/octave-tests', '$root/tests/octave', '$root/toolbox');"
for t in $tests; do
  run "$t" "$paths [n, m] = test ('$t', 'quiet'); if (n < m), exit (1); end"
done
run smoke_calls "$paths c = nanomex_smoke_calls (); for k = fieldnames (c)', c.(k{1}) (); end"
rm -rf "$log"
echo "valgrind: $ok passed, $bad failed"
[ "$bad" -eq 0 ]
