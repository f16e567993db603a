#!/usr/bin/env bash
# scripts/run leaves standard output to the program (the screens of the demo
# script): what the set-up, the build, the location generator and the local
# download service print goes to standard error, and so do the correction
# proposals the service received, at the end. The service offers Demo Town too. A copy of the script runs
# in a scratch tree whose set-up, cmake, tools and application are stand-ins
# that print on standard output.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/app" "$tree/build/release/tools" "$tree/build/release/app" "$work/bin"
cp "$source_dir/scripts/run" "$tree/scripts/run"
touch "$tree/app/demo.script"

stand_in() {
  cat >"$1"
  chmod +x "$1"
}
stand_in "$tree/scripts/setup" <<'SH'
#!/usr/bin/env bash
echo "setup: installing libexample-dev"
echo "Reading package lists..."
SH
stand_in "$work/bin/cmake" <<'SH'
#!/usr/bin/env bash
echo "cmake $*"
SH
stand_in "$tree/build/release/tools/kestrova-locgen" <<'SH'
#!/usr/bin/env bash
mkdir -p "$1" && touch "$1/0100.dat"
echo "generated $1"
SH
stand_in "$tree/build/release/tools/kestrova-feedgen" <<'SH'
#!/usr/bin/env bash
mkdir -p "$1" && touch "$1/header.json"
echo "wrote a feed to $1"
SH
stand_in "$tree/build/release/tools/kestrova-devserver" <<'SH'
#!/usr/bin/env bash
echo "Serving 2 location(s) on http://127.0.0.1:9: hillcrest lakeside"
echo 'servers.json: {"downloadService":{"host":"127.0.0.1"}}'
echo 'correction: {"listing":"4000012"}'
exec sleep 60
SH
stand_in "$tree/build/release/app/kestrova" <<'SH'
#!/usr/bin/env bash
[ "$1" = --script ] && [ -f "$KESTROVA_HOME/servers.json" ] || exit 3
echo '$ screen'
echo '  == Home - Demo Town == [Location]'
SH

expected=$'$ screen\n  == Home - Demo Town == [Location]'
for round in first second; do
  out=$(PATH="$work/bin:$PATH" KESTROVA_HOME="$work/home" "$tree/scripts/run" 2>"$work/err" </dev/null) || { cat "$work/err"; exit 1; }
  if [ "$out" != "$expected" ]; then
    echo "$round run: standard output holds more than the program's lines:"
    printf '%s\n' "$out"
    cat "$work/err"
    exit 1
  fi
  if ! grep -q "setup: installing libexample-dev" "$work/err"; then
    echo "$round run: the set-up's output is missing from standard error"
    exit 1
  fi
  if ! grep -q '^correction: {"listing":"4000012"}' "$work/err"; then
    echo "$round run: the correction the service received was not printed"
    exit 1
  fi
  if [ "$round" = first ] && ! grep -q "^generated .*/demo-service/demo$" "$work/err"; then
    echo "$round run: the service does not offer Demo Town"
    exit 1
  fi
done
echo "scripts/run keeps standard output to the program"
