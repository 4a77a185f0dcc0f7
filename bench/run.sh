#!/bin/sh
# Runs every benchmark: the C++ programs in <build>/bench, then every
# bench/*.m Octave script against <build>/octave.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
# Each Octave benchmark runs twice: as Octave starts by default, and with
# glibc's malloc asking for transparent huge pages, which removes most of the
# cost of first writes to fresh large arrays (results, copies) on machines
# where that cost is high.
for m in "$here"/*.m; do
  [ -f "$m" ] || continue
  for tunables in "" "glibc.malloc.hugetlb=1"; do
    if [ -z "$tunables" ]; then label="Octave"; else label="Octave, transparent huge pages"; fi
    echo "== $(basename "$m" .m) ($label)"
    (cd "$build" && GLIBC_TUNABLES=$tunables octave-cli --no-gui --norc --quiet "$m" "$build/octave") \
      2>&1 | grep -v "ignoring const execution_exception"
  done
done
