#!/usr/bin/env bash
# `kestrova` without arguments runs the terminal interface when started from
# a terminal (here a pseudo-terminal made by `script`), and prints its usage
# otherwise.
#
#   kestrova_terminal_test.sh KESTROVA
set -euo pipefail
kestrova=$1
# The tests' patience (testkit/Patience.h): a run that has not ended by then never will.
patience=${KESTROVA_TEST_PATIENCE:-120}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "kestrova_terminal_test: $*" >&2; exit 1; }
# Each home's servers.json keeps the program on this machine.
for home in "$work/home" "$work/home80"; do
  mkdir -p "$home"
  python3 "$(dirname "$0")/unreachable_servers.py" >"$home/servers.json"
done

# In a terminal: the first screen is drawn, and "q" quits.
printf q | KESTROVA_HOME=$work/home timeout "$patience" script -qec "$kestrova" /dev/null >"$work/terminal" ||
  fail "kestrova in a terminal ended with status $?"
grep -q '== Disclosure ==' "$work/terminal" || fail "no screen was drawn in the terminal: $(cat "$work/terminal")"
if grep -q 'usage: kestrova' "$work/terminal"; then fail "the terminal got the usage"; fi

# In an 80 x 24 terminal every frame fits: the disclosure's long paragraphs
# are wrapped and the screen is windowed. The terminal's modes (bracketed
# paste on and off) take no columns.
printf q | KESTROVA_HOME=$work/home80 timeout "$patience" script -qec "stty rows 24 cols 80; $kestrova" /dev/null >"$work/terminal80" ||
  fail "kestrova in an 80x24 terminal ended with status $?"
grep -q '== Disclosure ==' "$work/terminal80" || fail "no screen was drawn in the 80x24 terminal"
# The program leaves the cursor at the start of a fresh line below its last frame.
[ "$(tail -c 2 "$work/terminal80" | od -An -tx1 | tr -d ' ')" = 0d0a ] ||
  fail "the output does not end on a fresh line: $(tail -c 40 "$work/terminal80" | od -An -c)"
export LC_ALL=C.UTF-8
frames=0
while IFS= read -r -d $'\f' frame; do
  frames=$((frames + 1))
  rows=0
  while IFS= read -r row; do
    rows=$((rows + 1))
    if [ "${#row}" -gt 80 ]; then fail "a row of ${#row} columns: $row"; fi
  done <<<"$frame"
  if [ "$rows" -gt 24 ]; then fail "a frame of $rows rows"; fi
done < <(head -c -2 "$work/terminal80" | sed -e 's/\r$//' -e 's/\x1b\[?[0-9]*[hl]//g' -e 's/\x1b\[H\x1b\[2J/\f/g'; printf '\f')
if [ "$frames" -lt 2 ]; then fail "no frame in the 80x24 terminal's output"; fi

# Without one: the usage.
KESTROVA_HOME=$work/home "$kestrova" </dev/null >"$work/piped"
grep -q 'usage: kestrova' "$work/piped" || fail "without a terminal the usage was not printed"
echo "kestrova_terminal_test: passed"
