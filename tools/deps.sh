#!/bin/sh
# Installs the Debian packages a make target needs, when any is missing:
# with apt-get as root, through sudo otherwise; if neither can be used it
# prints the exact command and stops.
#
#   tools/deps.sh build|test|demo|bench|fuzz|legacy
#
# The legacy builds (32-bit Linux, 32- and 64-bit Windows under Wine) need the
# i386 architecture; it is added, and the package lists fetched again, when
# missing. Wine's recommended packages (about 2 GB) are not needed and are
# not installed.
set -e

need_build="cmake g++ make libgtest-dev octave liboctave-dev"
need_legacy="g++-multilib g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 googletest valgrind
  wine wine64 wine32:i386 libc6-dbg:i386"
need_demo="$need_build octave-parallel dataset-fashion-mnist gnuplot-nox fonts-freefont-otf"
need_fuzz="$need_build clang libclang-rt-14-dev"
need_test="$need_demo clang libclang-rt-14-dev $need_legacy"
need_bench="$need_build octave-parallel libbenchmark-dev libopenblas0-pthread dataset-fashion-mnist"

case "${1:-build}" in
  build)  want=$need_build ;;
  test)   want=$need_test ;;
  demo)   want=$need_demo ;;
  bench)  want=$need_bench ;;
  fuzz)   want=$need_fuzz ;;
  legacy) want="cmake make $need_legacy" ;;
  *) echo "deps.sh: unknown target '$1'" >&2; exit 2 ;;
esac

missing=""
for p in $want; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

add_i386=""
case "$missing" in
  *:i386*)
    dpkg --print-foreign-architectures | grep -qx i386 || add_i386=yes ;;
esac

cmd="apt-get install -y --no-install-recommends$missing"
echo "nanomex: installing$missing"
if [ "$(id -u)" = 0 ]; then
  run=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run="sudo"
else
  echo "nanomex: these Debian packages are missing:$missing" >&2
  if [ -n "$add_i386" ]; then
    echo "nanomex: install them with:  sudo dpkg --add-architecture i386 &&" \
         "sudo apt-get update && sudo $cmd" >&2
  else
    echo "nanomex: install them with:  sudo apt-get update && sudo $cmd" >&2
  fi
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
[ -n "$add_i386" ] && $run dpkg --add-architecture i386
$run apt-get update -qq
$run $cmd -qq
