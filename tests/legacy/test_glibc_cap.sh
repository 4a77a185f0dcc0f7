#!/bin/sh
# The glibc cap of check_exports.sh, on fabricated listings of a module's
# version needs as readelf -V -W prints them: the versions newer than
# GLIBC_2.3.4 are refused, each once, and the others accepted. The
# versions are chosen so that comparing them as text (2.10 sorts before
# 2.3.4) or reading them without their last part (2.3.10 read as 2.3)
# refuses too little. Closes with "glibc_cap: N passed, M failed".
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pass=0
fail=0

# A listing of a module with the version MEX whose libc.so.6 needs the
# versions $1 and libm.so.6 those of $2 (each a space-separated list; the
# version symbols section names them too, and must not be read as needs).
listing() {  # libc-versions libm-versions
  echo "Version symbols section '.gnu.version' contains 4 entries:"
  echo " Addr: 0x00000000000003d2  Offset: 0x0003d2  Link: 3 (.dynsym)"
  i=2
  for v in $1 $2; do printf '  %03x:   %d (%s)\n' "$i" "$i" "$v"; i=$((i + 1)); done
  echo
  echo "Version definition section '.gnu.version_d' contains 2 entries:"
  echo " Addr: 0x00000000000003dc  Offset: 0x0003dc  Link: 4 (.dynstr)"
  echo "  000000: Rev: 1  Flags: BASE  Index: 1  Cnt: 1  Name: squash_interp.mexglx"
  echo "  0x001c: Rev: 1  Flags: none  Index: 2  Cnt: 1  Name: MEX"
  echo
  echo "Version needs section '.gnu.version_r' contains 2 entries:"
  echo " Addr: 0x0000000000000418  Offset: 0x000418  Link: 4 (.dynstr)"
  i=3
  for lib in libc.so.6 libm.so.6; do
    [ "$lib" = libc.so.6 ] && vs=$1 || vs=$2
    [ -n "$vs" ] || continue
    echo "  000000: Version: 1  File: $lib  Cnt: $(echo $vs | wc -w)"
    for v in $vs; do
      printf '  0x%04x:   Name: %s  Flags: none  Version: %d\n' $((i * 16)) "$v" "$i"
      i=$((i + 1))
    done
  done
}

# libc.so.6 needs | libm.so.6 needs | refused (in the order needed)
while IFS='|' read -r libc libm want; do
  listing "$libc" "$libm" >"$tmp/listing"
  got=$(echo $(sh "$root/tests/legacy/check_exports.sh" glibc-newer "$tmp/listing"))
  want=$(echo $want)
  what="libc.so.6 [$(echo $libc)] libm.so.6 [$(echo $libm)]"
  if [ "$got" = "$want" ]; then
    pass=$((pass + 1)); echo "ok      $what: refused [$got]"
  else
    fail=$((fail + 1)); echo "FAILED  $what: refused [$got], should be [$want]"
  fi
done <<'CASES'
GLIBC_2.0 GLIBC_2.1.3 GLIBC_2.3 GLIBC_2.3.4 | GLIBC_2.0 |
GLIBC_2.0 GLIBC_2.10 | | GLIBC_2.10
GLIBC_2.1 GLIBC_2.3.10 | | GLIBC_2.3.10
GLIBC_2.3.4 GLIBC_2.3.10 GLIBC_2.10 GLIBC_2.3.5 | GLIBC_2.3.10 GLIBC_2.34 | GLIBC_2.3.10 GLIBC_2.10 GLIBC_2.3.5 GLIBC_2.34
GLIBC_2.1.3 | GLIBC_2.4 | GLIBC_2.4
GLIBC_2.0 GLIBC_3 GLIBC_2.3.4.1 | | GLIBC_3 GLIBC_2.3.4.1
GLIBC_2.0 GLIBC_PRIVATE | | GLIBC_PRIVATE
CASES

echo "glibc_cap: $pass passed, $fail failed"
[ "$fail" -eq 0 ]
