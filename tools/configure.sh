#!/bin/sh
# Runs a CMake configure step quietly: its output goes to <build>/configure.log
# and is shown in full when the step fails, so a missing tool (mkoctfile, a
# cross compiler) stops the make target with CMake's own message.
#
#   tools/configure.sh <build folder> <cmake arguments...>
build=$1; shift
mkdir -p "$build"
if cmake "$@" >"$build/configure.log" 2>&1; then
  exit 0
fi
cat "$build/configure.log" >&2
echo "nanomex: configuring $build failed (log: $build/configure.log)" >&2
exit 1
