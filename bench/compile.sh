#!/bin/sh
# Whole-compiler throughput: source lines compiled per second, on two
# generated files of 100,000 lines each (declarations only, since every
# line of them is compiled to object data):
#   plain   one uninitialised global a line
#   mixed   macros, typedef'd structures with initialisers, arrays,
#           prototypes and structure declarations
# Usage: bench/compile.sh [BUILD_DIR]   (default: build)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/srcgen" "$work/plain.c" 'char v%d;\n' x100000
"$build/srcgen" "$work/mixed.c" \
    '#define N(x) ((x)*2+1)\n#define MAX(a,b) ((a)>(b)?(a):(b))\ntypedef struct { unsigned char a; int b; char name[8]; } rec_t;\n' \
    '/* record %d */\nstatic const rec_t r%d = { N(%d), MAX(%d,3), \qr%d\q };\nunsigned int tab%d[4] = { 1, 2, %d, N(3) };\nextern int f%d(int a, char *p);\nstruct s%d { int x; char y; };\n' x20000

for kind in plain mixed; do
    lines=$(wc -l < "$work/$kind.c")
    start=$(date +%s.%N)
    "$build/quarnc" "$work/$kind.c" -o "$work/$kind.o" > "$work/$kind.out" || {
        echo "bench/compile.sh: the $kind source did not compile" >&2
        cat "$work/$kind.out" >&2
        exit 1
    }
    end=$(date +%s.%N)
    awk -v k="$kind" -v n="$lines" -v s="$start" -v e="$end" \
        'BEGIN { t = e - s; printf "compile %-6s %d lines in %.2f s: %.0f lines/s\n", k, n, t, n / t }'
done
