# Reading legacy/layout.txt from sh: source this file, then
#   layout_hosts_of MODULE    the hosts MODULE ships for (win64 win32 glx)
#   layout_modules HOST       the modules listed for HOST
#   layout_all                every module in the table
#   layout_ext HOST           the module file extension of HOST
#   layout_suite MODULE       the module's test suite name (foo_bar -> FooBar)
#   layout_filter HOST        a --gtest_filter value that leaves out the test
#                             suites of the modules not shipped for HOST
#
# Set layout_file, or root (the top of the source tree), before sourcing.
layout_file=${layout_file:-$root/legacy/layout.txt}

layout_all() {
  sed -n 's/^\([a-z][a-z0-9_]*\).*/\1/p' "$layout_file"
}

layout_hosts_of() {
  awk -v m="$1" '$1 == m { for (i = 2; i <= NF; ++i) { sub(/\+.*/, "", $i); print $i } }' "$layout_file"
}

layout_modules() {
  awk -v h="$1" '/^[a-z]/ { for (i = 2; i <= NF; ++i) { w = $i; sub(/\+.*/, "", w); if (w == h) print $1 } }' "$layout_file"
}

layout_ext() {
  case $1 in
    win64) echo .mexw64 ;;
    win32) echo .mexw32 ;;
    glx) echo .mexglx ;;
    *) echo "layout: unknown host $1" >&2; return 1 ;;
  esac
}

layout_suite() {
  echo "$1" | awk -F_ '{ s = ""; for (i = 1; i <= NF; ++i) s = s toupper(substr($i, 1, 1)) substr($i, 2); print s }'
}

layout_filter() {
  shipped=$(layout_modules "$1")
  out=""
  for m in $(layout_all); do
    case " $(echo $shipped) " in
      *" $m "*) ;;
      *) s=$(layout_suite "$m"); out="$out:$s.*:*/$s.*:$s/*" ;;
    esac
  done
  if [ -n "$out" ]; then echo "-${out#:}"; else echo "*"; fi
}
