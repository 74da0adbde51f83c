#!/bin/sh
# Code size: the program words of the execution tests (tests/run/*.c) and,
# when it is there, of the execution corpus (../shared/exec-corpus), compiled
# without the assembly optimizer (/Or-), with the default options (register
# contents), with /O (also unreachable code) and with /O /Ob (also branch
# threading). A program counts only when it compiles under every one of them,
# so each line compares the same code. The words are those of the object's
# code sections, as qxobjdump --words lists them.
# Usage: bench/codesize.sh [BUILD_DIR]   (default: build)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The words of one compile, or "-" when it does not compile.
words() {  # source, options...
    source=$1
    shift
    rm -f "$work"/*.o
    if (cd "$work" && SOURCE_DATE_EPOCH=0 "$build/quarnc" -q "$@" "$source" > /dev/null 2>&1); then
        "$build/qxobjdump" --words "$work/$(basename "${source%.*}").o" | grep -vc '^section' || true
    else
        echo -
    fi
}

# One line for a set of programs under a model: NAME, MODEL options, files.
report() {
    name=$1
    model=$2
    shift 2
    programs=0
    total_off=0 total_default=0 total_o=0 total_ob=0
    for source in "$@"; do
        # The options a corpus case needs (qx-flags in its header).
        flags=$(sed -n '1,40s/^[ *]*qx-flags:[ ]*//p' "$source" | head -n 1)
        off=$(words "$source" $model $flags /Or-)
        default=$(words "$source" $model $flags)
        o=$(words "$source" $model $flags /O)
        ob=$(words "$source" $model $flags /O /Ob)
        case "$off$default$o$ob" in *-*) continue ;; esac
        programs=$((programs + 1))
        total_off=$((total_off + off))
        total_default=$((total_default + default))
        total_o=$((total_o + o))
        total_ob=$((total_ob + ob))
    done
    awk -v n="$name" -v m="${model:-default model}" -v p="$programs" -v a="$total_off" -v b="$total_default" \
        -v c="$total_o" -v d="$total_ob" 'function pct(x) { return a ? 100 * (x - a) / a : 0 }
        BEGIN { printf "code size %-12s %-13s %3d programs: %6d words /Or-, %6d default (%+.1f%%), %6d /O (%+.1f%%), %6d /O /Ob (%+.1f%%)\n",
                       n, m, p, a, b, pct(b), c, pct(c), d, pct(d) }'
}

report tests/run "" "$root"/tests/run/*.c
report tests/run /Mc "$root"/tests/run/*.c
corpus="$root/../shared/exec-corpus/cases"
if [ -d "$corpus" ]; then
    report exec-corpus "" "$corpus"/*/*.c
    report exec-corpus /Ml "$corpus"/*/*.c
fi
