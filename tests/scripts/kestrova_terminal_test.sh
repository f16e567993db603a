#!/usr/bin/env bash
# `kestrova` without arguments runs the terminal interface when started from
# a terminal (here a pseudo-terminal made by `script`), and prints its usage
# otherwise.
#
#   kestrova_terminal_test.sh KESTROVA
set -euo pipefail
kestrova=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "kestrova_terminal_test: $*" >&2; exit 1; }

# In a terminal: the first screen is drawn, and "q" quits.
printf q | KESTROVA_HOME=$work/home timeout 120 script -qec "$kestrova" /dev/null >"$work/terminal" ||
  fail "kestrova in a terminal ended with status $?"
grep -q '== Disclosure ==' "$work/terminal" || fail "no screen was drawn in the terminal: $(cat "$work/terminal")"
if grep -q 'usage: kestrova' "$work/terminal"; then fail "the terminal got the usage"; fi

# Without one: the usage.
KESTROVA_HOME=$work/home "$kestrova" </dev/null >"$work/piped"
grep -q 'usage: kestrova' "$work/piped" || fail "without a terminal the usage was not printed"
echo "kestrova_terminal_test: passed"
