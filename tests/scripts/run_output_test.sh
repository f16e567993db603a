#!/usr/bin/env bash
# scripts/run leaves standard output to the program (JSON lines now, the
# screens later): what the set-up and the build print goes to standard error.
# A copy of the script runs in a scratch tree whose set-up, cmake and tools
# are stand-ins that print on standard output.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/build/release/tools" "$work/bin"
cp "$source_dir/scripts/run" "$tree/scripts/run"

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
stand_in "$tree/build/release/tools/kestrova-locdump" <<'SH'
#!/usr/bin/env bash
echo '{"listing":1}'
echo '{"listing":2}'
SH

expected=$'{"listing":1}\n{"listing":2}'
for round in first second; do  # the first run also generates the demo location
  out=$(PATH="$work/bin:$PATH" KESTROVA_HOME="$work/home" "$tree/scripts/run" 2>"$work/err")
  if [ "$out" != "$expected" ]; then
    echo "$round run: standard output holds more than the program's lines:"
    printf '%s\n' "$out"
    exit 1
  fi
  if ! grep -q "setup: installing libexample-dev" "$work/err"; then
    echo "$round run: the set-up's output is missing from standard error"
    exit 1
  fi
done
echo "scripts/run keeps standard output to the program"
