#!/bin/sh
# Whole-compiler throughput and memory: generated C compiled to an object the
# way a user compiles (in the source's directory, `quarnc -q file.c`).
#   dense-1k .. dense-1M  functions with loops, switches, structures,
#                         pointers, rom tables and 8/16-bit arithmetic, at
#                         1,000 to 1,000,000 lines (a unit of two functions
#                         is 52 lines; a code section every 64 units, since
#                         one section of an object holds at most 65535
#                         relocations)
#   decls-100k            declarations only: macros, typedef'd structures
#                         with initialisers, arrays, prototypes, structures
#   plain-100k            one uninitialised global a line
#   bare-1M               the file-level symbols of dense-1M with one-line
#                         function bodies
# For each: CPU time (user + system, the least of BENCH_RUNS runs, default
# 3) and lines per second, peak memory
# (maximum resident set), and for 1k lines the wall time of the whole
# process (the best of 15 runs); then the growth of time and memory from 10k
# to 100k to 1M lines. The same dense files are given to other compilers
# where they are installed (tcc -c, gcc -fsyntax-only, gcc -O0 -c; `rom` and
# `#pragma code` mean nothing to them, so rom is defined away), with the
# ratio of quarnc's time to theirs. When tcc is missing and the bench runs
# as root with apt-get, it is installed first (set BENCH_NO_INSTALL=1 to
# skip that); BENCH_NO_1M=1 leaves out the 1M-line file; BENCH_KEEP=DIR keeps
# the generated files.
# Usage: bench/compile.sh [BUILD_DIR]   (default: build)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -x /usr/bin/time ]; then
    echo "bench/compile.sh: needs /usr/bin/time (Debian package time)" >&2
    exit 1
fi

# One unit of the dense file; @ stands for the unit's number. Its
# declarations first, then its two functions.
cat > "$work/decls.txt" <<'EOF'
/* unit @ */
unsigned char step@(unsigned char v);
unsigned int mix@(struct rec *p, unsigned int w);
rom unsigned char tab@[8] = { 1, 2, 4, 8, 16, 32, 64, @ & 127 };
unsigned char buf@[6];

EOF
cp "$work/decls.txt" "$work/unit.txt"
cat >> "$work/unit.txt" <<'EOF'
unsigned char step@(unsigned char v)
{
    unsigned char i;
    unsigned char acc;
    acc = 0;
    for (i = 0; i < 8; i++) {
        if (v & tab@[i])
            acc = acc + i;
        else
            acc = acc ^ (v >> 1);
    }
    switch (acc & 7) {
    case 0: acc = acc + 3; break;
    case 1: acc = acc - 1; break;
    case 2: acc = acc << 1; break;
    case 5: acc = acc | 0x80; break;
    default: acc = acc & 0x7f; break;
    }
    return acc;
}

unsigned int mix@(struct rec *p, unsigned int w)
{
    unsigned char n;
    unsigned int sum;
    sum = w;
    n = 0;
    while (n < p->len) {
        sum = sum + p->data[n & 3];
        if (sum > 1000)
            sum = sum - 977;
        n++;
    }
    p->total = sum;
    buf@[0] = step@(p->len);
    buf@[1] = (unsigned char)(sum >> 8);
    buf@[2] = buf@[0] + buf@[1];
    do {
        sum = sum >> 1;
        buf@[3]++;
    } while (sum > 40);
    if (buf@[3] > 5 && p->len != 0)
        return sum + w;
    return sum - 1;
}

EOF

# The same declarations with one-line bodies: the file-level symbols of a
# dense unit without its code.
cp "$work/decls.txt" "$work/bare.txt"
cat >> "$work/bare.txt" <<'EOF'
unsigned char step@(unsigned char v)
{
    return v;
}

unsigned int mix@(struct rec *p, unsigned int w)
{
    return w;
}

EOF

# dense FILE LINES [TEMPLATE]: units enough for about LINES lines of the
# dense file (52 a unit), each made from TEMPLATE (default the dense unit).
dense() {
    awk -v lines="$2" -v template="${3:-$work/unit.txt}" 'BEGIN {
        while ((getline line < template) > 0) unit = unit line "\n"
        units = int(lines / 52); if (units < 1) units = 1
        printf "struct rec { unsigned char len; unsigned int data[4]; unsigned int total; };\n"
        printf "struct rec shared;\nunsigned int out;\n\n"
        for (u = 0; u < units; u++) {
            if (u % 64 == 0) printf "#pragma code code%d\n", u / 64
            text = unit
            gsub(/@/, u, text)
            printf "%s", text
        }
        printf "void main(void)\n{\n    shared.len = 3;\n    out = mix0(&shared, 5);\n}\n"
    }' > "$1"
}

dense "$work/dense-1k.c" 1000
dense "$work/dense-10k.c" 10000
dense "$work/dense-100k.c" 100000
[ -n "$BENCH_NO_1M" ] || dense "$work/dense-1M.c" 1000000
[ -n "$BENCH_NO_1M" ] || dense "$work/bare-1M.c" 1000000 "$work/bare.txt"
"$build/srcgen" "$work/plain-100k.c" 'char v%d;\n' x100000
"$build/srcgen" "$work/decls-100k.c" \
    '#define N(x) ((x)*2+1)\n#define MAX(a,b) ((a)>(b)?(a):(b))\ntypedef struct { unsigned char a; int b; char name[8]; } rec_t;\n' \
    '/* record %d */\nstatic const rec_t r%d = { N(%d), MAX(%d,3), \qr%d\q };\nunsigned int tab%d[4] = { 1, 2, %d, N(3) };\nextern int f%d(int a, char *p);\nstruct s%d { int x; char y; };\n' x20000

# BENCH_KEEP=DIR keeps a copy of the generated files there (for profiling).
if [ -n "$BENCH_KEEP" ]; then mkdir -p "$BENCH_KEEP" && cp "$work"/*.c "$BENCH_KEEP"/; fi

# measure NAME COMMAND...: runs the command in $work BENCH_RUNS times
# (default 3: the machine may be busy) and leaves "cpu rss_kb" of the run
# with the least CPU time in $work/NAME.m; a failure prints the command's
# output and stops the bench.
runs=${BENCH_RUNS:-3}
measure() {
    name=$1
    shift
    rm -f "$work/$name.m"
    run=0
    while [ "$run" -lt "$runs" ]; do
        run=$((run + 1))
        if ! (cd "$work" && /usr/bin/time -f '%U %S %M' -o "$work/$name.time" "$@" > "$work/$name.out" 2>&1); then
            echo "bench/compile.sh: $name failed: $*" >&2
            head -20 "$work/$name.out" >&2
            exit 1
        fi
        awk '{ printf "%.3f %d\n", $1 + $2, $3 }' "$work/$name.time" > "$work/$name.run"
        if [ ! -s "$work/$name.m" ] ||
           awk '{ c = $1 } END { exit !(c < best) }' best="$(cut -d' ' -f1 "$work/$name.m")" "$work/$name.run"; then
            mv "$work/$name.run" "$work/$name.m"
        fi
    done
}

lines_of() { wc -l < "$work/$1.c" | tr -d ' '; }

report() {  # kind
    kind=$1
    rm -f "$work/$kind.o"
    measure "$kind" "$build/quarnc" -q "$kind.c"
    if [ ! -s "$work/$kind.o" ]; then
        echo "bench/compile.sh: $kind.c gave no object" >&2
        cat "$work/$kind.out" >&2
        exit 1
    fi
    read -r cpu rss < "$work/$kind.m"
    awk -v k="$kind" -v n="$(lines_of "$kind")" -v t="$cpu" -v m="$rss" 'BEGIN {
        printf "compile %-10s %8d lines  cpu %7.3f s  %9.0f lines/s  peak %7.1f MB\n",
               k, n, t, (t > 0 ? n / t : 0), m / 1024 }'
}

kinds="dense-1k dense-10k dense-100k"
[ -n "$BENCH_NO_1M" ] || kinds="$kinds dense-1M"
for kind in $kinds decls-100k plain-100k; do report "$kind"; done

# A small file is compiled in the time of the process: the best wall time
# of 15 runs (the machine may be busy), from starting the process to its
# end. Perl's clock around the run, where Perl is there, leaves out the
# shell's own forks; otherwise date(1) around a subshell counts those too.
best=""
if command -v perl > /dev/null 2>&1; then
    best=$(cd "$work" && perl -MTime::HiRes=time -e '
        open(my $result, ">&", \*STDOUT) or exit 1;
        open(STDOUT, ">", "/dev/null") or exit 1;
        my $best;
        for (1 .. 15) {
            my $t = time;
            system(@ARGV) == 0 or exit 1;
            my $d = time - $t;
            $best = $d if !defined $best || $d < $best;
        }
        printf $result "%d\n", $best * 1e6;' "$build/quarnc" -q dense-1k.c 2> /dev/null) || best=""
fi
if [ -z "$best" ]; then
    for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do
        start=$(date +%s%N)
        (cd "$work" && "$build/quarnc" -q dense-1k.c > /dev/null 2>&1)
        end=$(date +%s%N)
        us=$(( (end - start) / 1000 ))
        if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
    done
fi
awk -v us="$best" -v n="$(lines_of dense-1k)" 'BEGIN {
    printf "compile dense-1k   %d lines: %.1f ms wall, process start included (best of 15)\n", n, us / 1000 }'

growth() {  # from to
    read -r t1 m1 < "$work/$1.m"
    read -r t2 m2 < "$work/$2.m"
    awk -v a="$1" -v b="$2" -v t1="$t1" -v t2="$t2" -v m1="$m1" -v m2="$m2" \
        -v n1="$(lines_of "$1")" -v n2="$(lines_of "$2")" 'BEGIN {
        printf "growth  %s -> %s: input x%.1f, time x%.1f, peak memory x%.2f\n",
               a, b, n2 / n1, (t1 > 0 ? t2 / t1 : 0), m2 / m1 }'
}
growth dense-10k dense-100k
[ -n "$BENCH_NO_1M" ] || growth dense-100k dense-1M

# What the memory beyond 100k lines goes to: a function's memory is released
# when it is written and the source is read through a fixed window, so the
# peak grows only with the file-level symbols. Each dense unit has seven
# (two functions, a rom table, an array and the data-memory copies of three
# parameters); the figure is the growth divided among them.
per_symbol() {  # from from-lines to to-lines
    read -r _ m1 < "$work/$1.m"
    read -r _ m2 < "$work/$3.m"
    awk -v a="$1" -v b="$3" -v m1="$m1" -v m2="$m2" -v u1="$(($2 / 52))" -v u2="$(($4 / 52))" 'BEGIN {
        printf "memory  %s -> %s: %.0f bytes of peak per file-level symbol added (%d symbols)\n",
               a, b, (m2 - m1) * 1024 / ((u2 - u1) * 7), (u2 - u1) * 7 }'
}
per_symbol dense-10k 10000 dense-100k 100000
[ -n "$BENCH_NO_1M" ] || per_symbol dense-100k 100000 dense-1M 1000000

# The same file-level symbols with one-line bodies: what the functions' code
# adds to the peak (the largest function's working memory) is the
# difference.
if [ -z "$BENCH_NO_1M" ]; then
    report bare-1M
    read -r _ m1 < "$work/dense-1M.m"
    read -r _ m2 < "$work/bare-1M.m"
    awk -v m1="$m1" -v m2="$m2" 'BEGIN {
        printf "memory  dense-1M %.1f MB, bare-1M (its declarations, one-line bodies) %.1f MB: the code adds %.1f MB\n",
               m1 / 1024, m2 / 1024, (m1 - m2) / 1024 }'
fi

# Other compilers on the same C.
if ! command -v tcc > /dev/null 2>&1 && [ -z "$BENCH_NO_INSTALL" ] && [ "$(id -u)" -eq 0 ] &&
    command -v apt-get > /dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq tcc > /dev/null 2>&1 || true
fi
other() {  # label kind command...
    label=$1
    kind=$2
    shift 2
    measure "other" "$@"
    read -r cpu rss < "$work/other.m"
    read -r qcpu qrss < "$work/$kind.m"
    awk -v l="$label" -v k="$kind" -v n="$(lines_of "$kind")" -v t="$cpu" -v q="$qcpu" -v m="$rss" 'BEGIN {
        printf "other   %-18s %-10s cpu %7.3f s  %9.0f lines/s  peak %7.1f MB  quarnc/it time x%.2f\n",
               l, k, t, (t > 0 ? n / t : 0), m / 1024, (t > 0 ? q / t : 0) }'
}
for kind in dense-100k decls-100k; do
    if command -v tcc > /dev/null 2>&1; then
        other "tcc -c" "$kind" tcc -w -Drom= -c "$kind.c" -o other.o
    else
        echo "other   tcc -c: not installed"
    fi
    if command -v gcc > /dev/null 2>&1; then
        other "gcc -fsyntax-only" "$kind" gcc -w -Drom= -fsyntax-only "$kind.c"
        other "gcc -O0 -c" "$kind" gcc -w -Drom= -O0 -c "$kind.c" -o other.o
    else
        echo "other   gcc: not installed"
    fi
done
