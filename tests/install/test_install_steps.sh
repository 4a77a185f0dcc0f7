#!/bin/sh
# The install step of every make target, on a machine where a package is
# missing, faked: dpkg-query reports the packages in FAKE_MISSING as not
# installed, dpkg reports the foreign architectures in FAKE_ARCHS (default
# i386), apt-get and sudo record their calls, id answers FAKE_UID, and
# cmake records its call and fails, so that nothing is built. Each case runs
# the real make target and reads only what the fakes recorded, in order:
#   - as root: apt-get refreshes the package lists, then installs the
#     missing package, before cmake runs;
#   - with sudo: the same through sudo;
#   - without root or sudo: no installer runs, nothing is built, the exact
#     commands (refresh, then install) are printed and make fails;
#   - with nothing missing: no installer runs and the build starts;
#   - an i386 package missing and the architecture not added yet: it is
#     added, then the lists are refreshed, then the package is installed.
# Closes with "install: N passed, M failed".
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fake=$tmp/bin
mkdir -p "$fake"
log=$tmp/calls

cat >"$fake/dpkg-query" <<'FAKE'
#!/bin/sh
for p; do :; done
case " $FAKE_MISSING " in
  *" $p "*) echo "dpkg-query: no packages found matching $p" >&2; exit 1 ;;
esac
printf 'install ok installed'
FAKE
cat >"$fake/dpkg" <<'FAKE'
#!/bin/sh
case "$1" in
  --print-foreign-architectures) [ -z "$FAKE_ARCHS" ] || echo "$FAKE_ARCHS" ;;
  *) echo "dpkg $*" >>"$FAKE_LOG" ;;
esac
FAKE
cat >"$fake/apt-get" <<'FAKE'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_LOG"
FAKE
cat >"$fake/sudo" <<'FAKE'
#!/bin/sh
[ "$FAKE_SUDO" = yes ] || exit 1
[ "$1" = -n ] && shift
[ "$*" = true ] && exit 0
echo "sudo $*" >>"$FAKE_LOG"
exec "$@"
FAKE
cat >"$fake/id" <<'FAKE'
#!/bin/sh
echo "$FAKE_UID"
FAKE
for tool in cmake octave-cli; do
  printf '#!/bin/sh\necho "%s $*" >>"$FAKE_LOG"\nexit ${FAKE_STATUS:-1}\n' "$tool" >"$fake/$tool"
done
chmod +x "$fake"/*

pass=0
fail=0
check() {  # description, condition (a shell test on the case's results)
  if eval "$2"; then
    pass=$((pass + 1)); echo "ok      $1"
  else
    fail=$((fail + 1)); echo "FAILED  $1"
    sed 's/^/          call: /' "$log"; sed 's/^/          out:  /' "$tmp/out"
  fi
}

# One case: make <target> with <package> missing, as <uid>, sudo yes/no,
# with the foreign architectures <archs> (default i386).
run_case() {  # target package uid sudo [archs]
  : >"$log"
  FAKE_MISSING=$2 FAKE_UID=$3 FAKE_SUDO=$4 FAKE_ARCHS=${5-i386} FAKE_LOG=$log PATH="$fake:$PATH" \
    make -s -C "$root" "$1" BUILD="$tmp/build" JOBS=1 >"$tmp/out" 2>&1
  status=$?
}
first_line() { grep -n -m1 "$1" "$log" | cut -d: -f1; }
# Each pattern matches a recorded call, the first such call after the first
# call that the pattern before it matches.
in_order() {  # pattern...
  prev=0
  for pat; do
    n=$(first_line "$pat")
    [ -n "$n" ] && [ "$n" -gt "$prev" ] || return 1
    prev=$n
  done
}
installed_before_build() {  # package [prefix]
  in_order "^${2:-}apt-get update" "^${2:-}apt-get install .* $1\( \|$\)" || return 1
  a=$(first_line "^${2:-}apt-get install .* $1\( \|$\)"); c=$(first_line '^cmake ')
  [ -z "$c" ] || [ "$a" -lt "$c" ]
}

# A package each target needs and the others may not; for test also the
# demo's (its checks run the sharded calls and the demo on the data set).
for case in build:liboctave-dev demo:dataset-fashion-mnist demo:octave-parallel test:wine \
            test:octave-parallel test:dataset-fashion-mnist \
            bench:libbenchmark-dev bench:octave-parallel fuzz:clang legacy:g++-multilib; do
  t=${case%%:*}; p=${case#*:}
  run_case "$t" "$p" 0 no
  check "make $t as root refreshes the package lists, then installs $p, before building" \
        "installed_before_build '$p'"
  run_case "$t" "$p" 1000 yes
  check "make $t with sudo refreshes the lists and installs $p through sudo before building" \
        "installed_before_build '$p' 'sudo '"
  run_case "$t" "$p" 1000 no
  check "make $t without root or sudo prints the refresh and install commands and stops" \
        "[ $status -ne 0 ] && [ ! -s '$log' ] &&
         grep -q 'sudo apt-get update && sudo apt-get install .*$p' '$tmp/out'"
  run_case "$t" "" 0 no
  check "make $t with nothing missing installs nothing and builds" \
        "! grep -q '^apt-get\|^sudo' '$log' && grep -q '^cmake ' '$log'"
done

# An i386 package missing on a machine without the i386 architecture: the
# architecture is added before the lists are refreshed (or they would have
# no i386 packages), and they are refreshed before the install.
run_case legacy wine32:i386 0 no ""
check "make legacy adds the i386 architecture, refreshes the lists, then installs wine32:i386" \
      "in_order '^dpkg --add-architecture i386' '^apt-get update' '^apt-get install .* wine32:i386\( \|$\)'"
run_case legacy wine32:i386 1000 no ""
check "make legacy without root or sudo prints the architecture, refresh and install commands" \
      "[ $status -ne 0 ] && [ ! -s '$log' ] &&
       grep -q 'sudo dpkg --add-architecture i386 && sudo apt-get update && sudo apt-get install .*wine32:i386' '$tmp/out'"

# The build folder may be given relative to the source folder or absolute;
# every step then uses the same absolute folder.
for b in "$tmp/abs" relbuild; do
  : >"$log"
  FAKE_MISSING= FAKE_UID=0 FAKE_SUDO=no FAKE_LOG=$log FAKE_STATUS=0 PATH="$fake:$PATH" \
    make -s -C "$root" demo BUILD="$b" JOBS=1 >"$tmp/out" 2>&1
  case $b in /*) want=$b ;; *) want=$root/$b ;; esac
  check "make demo BUILD=$b configures, builds and runs in $want" \
        "grep -q '^cmake .*-B $want ' '$log' && grep -q '^cmake --build $want ' '$log' &&
         grep -q \"^octave-cli .*addpath ('$want/octave'\" '$log' && ! grep -q '//' '$log'"
  rm -rf "$root/relbuild"
done

# A configuration that would leave the Octave modules unbuilt stops the
# target, with CMake's message shown (the real cmake, mkoctfile hidden).
make -s -C "$root" build BUILD="$tmp/nomk" JOBS=1 CMAKE_FLAGS=-DMKOCTFILE=MKOCTFILE-NOTFOUND \
  >"$tmp/out" 2>&1
status=$?
: >"$log"
check "make build without mkoctfile stops and shows CMake's message" \
      "[ $status -ne 0 ] && grep -q 'mkoctfile not found' '$tmp/out' && [ ! -d '$tmp/nomk/octave' ]"

echo "install: $pass passed, $fail failed"
[ "$fail" -eq 0 ]
