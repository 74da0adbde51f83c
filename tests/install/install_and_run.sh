#!/bin/sh
# make install into a temporary prefix, then the installed programs alone:
# quarnc compiles an example, qxlink links it to HEX, qxrun runs the HEX
# file; the output must be the example's expected line, and the manual
# pages must be installed. make uninstall then removes every file.
# Usage: install_and_run.sh BUILD_DIR SOURCE_DIR
set -e
build=$1
source=$2
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
make -s -C "$source" install-files BUILD="$build" PREFIX="$prefix" >/dev/null
for page in quarnc qxlink qxrun qxobjdump; do
  test -f "$prefix/share/man/man1/$page.1" || { echo "no man page $page.1"; exit 1; }
done
cp "$source/examples/checksum.c" "$source/examples/console.h" "$work/"
cd "$work"
PATH="$prefix/bin:/usr/bin:/bin"
"$prefix/bin/quarnc" -q checksum.c
"$prefix/bin/qxlink" -o checksum.hex checksum.o
got=$("$prefix/bin/qxrun" checksum.hex)
expect=$(sed -n 's/.*expect-output: *//p' checksum.c | sed 's/ *\*\/ *$//')
if [ "$got" != "$expect" ]; then
  echo "installed programs: expected '$expect', got '$got'"
  exit 1
fi
make -s -C "$source" uninstall PREFIX="$prefix" >/dev/null
left=$(find "$prefix" -type f)
if [ -n "$left" ]; then
  echo "left after uninstall: $left"
  exit 1
fi
echo "install: 1 passed, 0 failed"
