#!/bin/sh
# Checks the module files of one shipping host against what such a host
# loads, from their export and import tables:
#   - every module that legacy/layout.txt lists for the host is there (a
#     listed module without a source in modules/ fails); no other module
#     file is;
#   - Windows (win64, win32): a module exports mexFunction only; it and the
#     stand-in host's libmx.dll and libmex.dll import nothing but system DLLs
#     and libmx/libmex (the C++ runtime is linked in), and so do the test
#     program and nhload; the two DLLs export exactly what their .def files
#     list; a module imports from kernel32.dll only functions that Windows XP
#     has (tests/legacy/kernel32_xp.txt);
#   - Linux (glx): a module exports mexFunction and mexVersion only, both under
#     the symbol version MEX, and needs no C++ runtime library or symbol; it
#     loads with glibc 2.3.4 (no symbol version newer than GLIBC_2.3.4), has
#     both the SysV and the GNU hash table (loaders before 2006 read only the
#     first) and no run path (RPATH or RUNPATH).
# Prints one line per file and closes with "exports: N passed, M failed".
#
#   tests/legacy/check_exports.sh win64|win32|glx DIR
#
# With glibc-newer, prints the glibc versions that a listing of version
# needs (as readelf -V -W prints them) has newer than glibc 2.3.4, one a
# line: the test of that comparison runs it on fabricated listings.
#
#   tests/legacy/check_exports.sh glibc-newer LISTING
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/legacy/layout.sh"
host=$1
dir=$2
pass=0
fail=0

ok() { pass=$((pass + 1)); echo "ok    $1"; }
bad() { fail=$((fail + 1)); echo "FAIL  $1: $2"; }

case $host in
  win64) objdump=x86_64-w64-mingw32-objdump; format=pei-x86-64 ;;
  win32) objdump=i686-w64-mingw32-objdump; format=pei-i386 ;;
  glx) ;;
esac

# System DLLs a Windows file may import besides libmx.dll and libmex.dll.
system_dll() {
  case $(echo "$1" | tr 'A-Z' 'a-z') in
    kernel32.dll|msvcrt.dll|ntdll.dll|advapi32.dll|user32.dll|ucrtbase.dll|api-ms-win-*.dll) return 0 ;;
  esac
  return 1
}

pe_exports() {  # file -> exported names, one a line
  "$objdump" -p "$1" | awk '/\[Ordinal\/Name Pointer\] Table/ { t = 1; next }
                            t && /^[ \t]*\[ *[0-9]+\] / { print $NF; next }
                            t && !/^[ \t]*$/ { t = 0 }'
}

pe_imports() {  # file -> imported DLL names
  "$objdump" -p "$1" | sed -n 's/^[ \t]*DLL Name: //p'
}

# Windows file $1: right format, imports only system DLLs and those in $2.
pe_check_imports() {
  if ! "$objdump" -f "$1" | grep -q "file format $format"; then
    why="not a $format file"; return 1
  fi
  for d in $(pe_imports "$1"); do
    if system_dll "$d"; then continue; fi
    case " $2 " in *" $d "*) continue ;; esac
    why="imports $d"; return 1
  done
  return 0
}

pe_kernel32_imports() {  # file -> the functions imported from kernel32.dll
  "$objdump" -p "$1" | awk '/^[ \t]*DLL Name:/ { k = (tolower($3) == "kernel32.dll"); next }
                            /^[ \t]*$/ { k = 0 }
                            k && /^[ \t]*[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z_]/ { print $3 }'
}

check_pe_module() {  # file
  pe_check_imports "$1" "libmx.dll libmex.dll" || return 1
  imports=$(pe_kernel32_imports "$1")
  # every MinGW module imports from kernel32.dll: none read means the
  # listing was not understood
  if [ -z "$imports" ]; then why="no kernel32.dll import read from objdump -p"; return 1; fi
  newer=""
  for fn in $imports; do
    grep -qx "$fn" "$root/tests/legacy/kernel32_xp.txt" || newer="$newer $fn"
  done
  if [ -n "$newer" ]; then why="imports from kernel32.dll what tests/legacy/kernel32_xp.txt does not list as in Windows XP:$newer"; return 1; fi
  exports=$(pe_exports "$1" | tr '\n' ' ')
  if [ "$exports" != "mexFunction " ]; then why="exports: ${exports:-nothing}"; return 1; fi
  return 0
}

check_pe_host_dll() {  # file def allowed-imports
  pe_check_imports "$1" "$3" || return 1
  want=$(sed -n 's/^[ \t]\{1,\}\([A-Za-z_][A-Za-z0-9_]*\)[ \t]*$/\1/p' "$2" | sort | tr '\n' ' ')
  got=$(pe_exports "$1" | sort | tr '\n' ' ')
  if [ "$want" != "$got" ]; then why="exports [$got], the .def lists [$want]"; return 1; fi
  return 0
}

# The newest glibc the oldest Linux host has.
glibc_cap=GLIBC_2.3.4

# The glibc versions needed in a readelf -V -W listing on standard input,
# one a line, with all the parts of their numbers.
glibc_needs() {
  sed -n 's/.*Name: \(GLIBC_[^ ]*\).*/\1/p'
}

# The versions on standard input that are newer than version $1, one a
# line, each once. Numbers are compared part by part, as numbers: 2.10 and
# 2.3.10 are newer than 2.3.4, 2.3 is older. A version that is not made of
# numbers (GLIBC_PRIVATE) counts as newer: another glibc need not have it.
glibc_newer() {  # cap
  awk -v cap="$1" '
    function parts(v, p) { sub(/^GLIBC_/, "", v); return split(v, p, ".") }
    function newer(v,   a, b, n, m, i) {
      if (v !~ /^GLIBC_[0-9]+(\.[0-9]+)*$/) return 1
      n = parts(v, a); m = parts(cap, b)
      for (i = 1; i <= n || i <= m; i++)
        if (a[i] + 0 != b[i] + 0) return (a[i] + 0 > b[i] + 0)
      return 0
    }
    newer($0) && !seen[$0]++'
}

check_elf_module() {  # file
  if ! readelf -h "$1" 2>/dev/null | grep -q 'Class:.*ELF32' ||
     ! readelf -h "$1" | grep -q 'Machine:.*80386'; then
    why="not a 32-bit x86 ELF file"; return 1
  fi
  # Defined dynamic symbols; the version definition's own ABS symbol MEX is
  # part of the version, not an export.
  defined=$(readelf --dyn-syms -W "$1" |
    awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $5 != "LOCAL" && !($7 == "ABS" && $8 == "MEX") { print $8 }' |
    sort | tr '\n' ' ')
  if [ "$defined" != "mexFunction@@MEX mexVersion@@MEX " ]; then
    why="exports: ${defined:-nothing}"; return 1
  fi
  runtime=$(readelf --dyn-syms -W "$1" | awk '$7 == "UND" { print $8 }' |
    grep -E '@(GLIBCXX|CXXABI|GCC)_|^_Z' | head -3 | tr '\n' ' ')
  if [ -n "$runtime" ]; then why="needs C++ runtime symbols: $runtime"; return 1; fi
  for lib in $(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    case $lib in
      libmx.so|libmex.so|libc.so.6|libm.so.6|ld-linux.so.2) ;;
      *) why="needs $lib"; return 1 ;;
    esac
  done
  # What the oldest hosts' loaders need, each problem told: no version of
  # the C library (or ld.so, libm) newer than glibc 2.3.4, both hash
  # tables, no run path.
  why=""
  versions=$(readelf -V -W "$1" | glibc_needs)
  if [ -z "$versions" ]; then why="no GLIBC_ version need read from readelf -V"; return 1; fi
  newer=$(echo $(printf '%s\n' $versions | glibc_newer "$glibc_cap"))
  if [ -n "$newer" ]; then
    syms=$(readelf --dyn-syms -W "$1" | awk '$7 == "UND" && $8 ~ /@GLIBC_/ { print $8 }' |
      while read -r sym; do
        case " $newer " in *" ${sym##*@} "*) printf ' %s' "$sym" ;; esac
      done)
    why="needs versions newer than $glibc_cap: $newer${syms:+ (symbols:$syms)}"
  fi
  dynamic=$(readelf -d -W "$1")
  for table in HASH GNU_HASH; do
    echo "$dynamic" | grep -q "($table)" || why="${why:+$why; }no $table table"
  done
  path=$(echo "$dynamic" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\1 \2/p' | tr '\n' ' ')
  [ -z "$path" ] || why="${why:+$why; }has a run path: ${path% }"
  [ -z "$why" ] || return 1
  return 0
}

if [ "$host" = glibc-newer ]; then
  glibc_needs <"$dir" | glibc_newer "$glibc_cap"
  exit
fi
ext=$(layout_ext "$host") || exit 2

echo "== module files for $host in $dir"
listed=$(layout_modules "$host")
for m in $listed; do
  if [ ! -f "$root/modules/$m.cpp" ]; then
    bad "$m$ext" "listed for $host in legacy/layout.txt, but modules/$m.cpp does not exist"
    continue
  fi
  f=$dir/$m$ext
  if [ ! -f "$f" ]; then bad "$m$ext" "listed for $host and its source exists, but it was not built"; continue; fi
  why=""
  case $host in
    win*) check_pe_module "$f" ;;
    glx) check_elf_module "$f" ;;
  esac && ok "$m$ext" || bad "$m$ext" "$why"
done
for f in "$dir"/*"$ext"; do
  [ -e "$f" ] || continue
  m=$(basename "$f" "$ext")
  case " $(echo $listed) " in
    *" $m "*) ;;
    *) bad "$m$ext" "built, but not listed for $host" ;;
  esac
done

case $host in
  win*)
    why=""
    check_pe_host_dll "$dir/host/libmx.dll" "$root/host/libmx.def" "" &&
      ok "host/libmx.dll" || bad "host/libmx.dll" "$why"
    why=""
    check_pe_host_dll "$dir/host/libmex.dll" "$root/host/libmex.def" "libmx.dll" &&
      ok "host/libmex.dll" || bad "host/libmex.dll" "$why"
    for exe in nanomex_tests.exe nhload.exe; do
      why=""
      pe_check_imports "$dir/host/$exe" "libmx.dll libmex.dll" &&
        ok "host/$exe" || bad "host/$exe" "$why"
    done
    ;;
esac

echo "exports: $pass passed, $fail failed"
[ "$fail" -eq 0 ]
