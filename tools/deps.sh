#!/bin/sh
# Installs the Debian packages a make target needs, when any is missing:
# with apt-get as root, through sudo otherwise; if neither can be used it
# prints the exact command and stops.
#
#   tools/deps.sh build|test|demo|bench|fuzz
set -e

need_build="cmake g++ make libgtest-dev octave liboctave-dev"
need_demo="$need_build dataset-fashion-mnist gnuplot-nox fonts-freefont-otf"
need_fuzz="$need_build clang libclang-rt-14-dev"
need_test="$need_demo clang libclang-rt-14-dev"
need_bench="$need_build libbenchmark-dev libopenblas0-pthread"

case "${1:-build}" in
  build) want=$need_build ;;
  test)  want=$need_test ;;
  demo)  want=$need_demo ;;
  bench) want=$need_bench ;;
  fuzz)  want=$need_fuzz ;;
  *) echo "deps.sh: unknown target '$1'" >&2; exit 2 ;;
esac

missing=""
for p in $want; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

cmd="apt-get install -y --no-install-recommends$missing"
echo "nanomex: installing$missing"
if [ "$(id -u)" = 0 ]; then
  run=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run="sudo"
else
  echo "nanomex: these Debian packages are missing:$missing" >&2
  echo "nanomex: install them with:  sudo apt-get update && sudo $cmd" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$run apt-get update -qq
$run $cmd -qq
