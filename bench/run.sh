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
# Each Octave benchmark runs its figures in child processes of its own
# (see bench/octave/bench_children.m).
for m in "$here"/*.m; do
  [ -f "$m" ] || continue
  echo "== $(basename "$m" .m) (Octave)"
  (cd "$build" && octave-cli --no-gui --norc --quiet --no-history "$m" "$build/octave") 2>&1
done
