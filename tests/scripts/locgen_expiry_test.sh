#!/usr/bin/env bash
# kestrova-locgen writes a location that has not expired: its expiry date is
# a year from today unless --expires names another day; a day that does not
# exist is refused. Its version year is the year it was released in: today's.
#
#   locgen_expiry_test.sh LOCGEN LOCDUMP
set -euo pipefail
locgen=$1 locdump=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expiry() {
  "$locdump" "$1" >"$work/dump"
  sed -n '1s/.*"expirationDate":"\([^"]*\)".*/\1/p' "$work/dump"
}
fail() { echo "locgen_expiry_test: $*" >&2; exit 1; }

# The day may turn while the tool runs: either side of it is right.
before=$(LC_ALL=C date -u -d '+365 days' '+%B %-d, %Y') year_before=$(date -u +%Y)
"$locgen" "$work/default" --count 20 >/dev/null
after=$(LC_ALL=C date -u -d '+365 days' '+%B %-d, %Y')
got=$(expiry "$work/default")
[ "$got" = "$before" ] || [ "$got" = "$after" ] || fail "expires \"$got\", not a year from today ($before)"
year=$(sed -n '1s/.*"versionYear":\([0-9]*\).*/\1/p' "$work/dump")
[ "$year" = "$year_before" ] || [ "$year" = "$(date -u +%Y)" ] || fail "version year $year, not this year's"

"$locgen" "$work/told" --count 20 --expires 2031-05-02 >/dev/null
got=$(expiry "$work/told")
[ "$got" = "May 2, 2031" ] || fail "--expires 2031-05-02 gave \"$got\""

status=0
"$locgen" "$work/bad" --expires 2031-02-30 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "a day that does not exist was not refused (status $status)"
[ ! -e "$work/bad" ] || fail "a refused run wrote a folder"
echo "locgen_expiry_test: passed"
