#!/usr/bin/env bash
# Every tool answers --help with its usage on standard output (status 0) and a
# mistaken option with what was wrong and its usage on standard error (status
# 2); either way it writes nothing: no file in the folder it runs in, nothing
# under $KESTROVA_HOME. Errors are printed once each.
#
#   tool_options_test.sh KESTROVA CALLERID LOCGEN LOCDUMP FEEDGEN DEVSERVER INSTALL
set -euo pipefail
declare -A path=([kestrova]=$1 [kestrova-callerid]=$2 [kestrova-locgen]=$3 [kestrova-locdump]=$4
                 [kestrova-feedgen]=$5 [kestrova-devserver]=$6 [kestrova-install]=$7)
# The tests' patience (testkit/Patience.h): a tool that has not answered by then never will.
patience=${KESTROVA_TEST_PATIENCE:-120}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "tool_options_test: $*" >&2; failures=$((failures + 1)); }

# tool | arguments | status | the stream the usage goes to ("-": none)
cases=(
  "kestrova | --help | 0 | out"
  "kestrova | --bogus | 2 | err"
  "kestrova-callerid | --help | 0 | out"
  "kestrova-callerid | --bogus | 2 | err"
  "kestrova-locgen | --help | 0 | out"
  "kestrova-locgen | out --count 5 --help | 0 | out"
  "kestrova-locgen | --bogus | 2 | err"
  "kestrova-locgen | out --bogus | 2 | err"
  "kestrova-locgen | out --count | 2 | err"
  "kestrova-locgen | out --count -5 | 2 | err"
  "kestrova-locgen | out --count 99999999999 | 2 | err"
  "kestrova-locgen | --count 5 | 2 | err"
  "kestrova-locdump | --help | 0 | out"
  "kestrova-locdump | --bogus | 2 | err"
  "kestrova-locdump | nowhere --sort x | 2 | err"
  "kestrova-locdump | nowhere | 1 | -"
  "kestrova-feedgen | --help | 0 | out"
  "kestrova-feedgen | --bogus | 2 | err"
  "kestrova-feedgen | out --location demo --seed -1 | 2 | err"
  "kestrova-feedgen | out --location demo --message-id 0 | 2 | err"
  "kestrova-devserver | --help | 0 | out"
  "kestrova-devserver | --bogus | 2 | err"
  "kestrova-devserver | here --port 0 | 2 | err"
  "kestrova-devserver | here --package-delay -1 | 2 | err"
  "kestrova-devserver | here --package-delay soon | 2 | err"
  "kestrova-install | --help | 0 | out"
  "kestrova-install | --bogus | 2 | err"
  "kestrova-install | demo.pkg | 2 | err"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r tool args status stream <<<"$entry"
  tool=$(echo $tool) args=$(echo $args) status=$(echo $status) stream=$(echo $stream)
  name="$tool $args"
  run=$work/run
  rm -rf "$run" && mkdir -p "$run/cwd"
  got=0
  # shellcheck disable=SC2086 # the arguments are words
  (cd "$run/cwd" && KESTROVA_HOME=$run/home timeout "$patience" "${path[$tool]}" $args </dev/null >"$run/out" 2>"$run/err") ||
    got=$?
  [ "$got" = "$status" ] || fail "$name: status $got, not $status"
  case "$stream" in
    out) grep -q "usage: $tool" "$run/out" || fail "$name: no usage on standard output"
         [ ! -s "$run/err" ] || fail "$name: wrote to standard error: $(cat "$run/err")" ;;
    err) grep -q "usage: $tool" "$run/err" || fail "$name: no usage on standard error"
         [ ! -s "$run/out" ] || fail "$name: wrote to standard output: $(cat "$run/out")" ;;
  esac
  repeated=$(sort "$run/err" | uniq -d)
  [ -z "$repeated" ] || fail "$name: printed more than once: $repeated"
  [ -z "$(ls -A "$run/cwd")" ] || fail "$name: wrote $(ls -A "$run/cwd")"
  [ ! -e "$run/home" ] || fail "$name: wrote under \$KESTROVA_HOME: $(cd "$run/home" && find . | head -5)"
done

[ "$failures" = 0 ] || exit 1
echo "tool_options_test: ${#cases[@]} cases passed"
