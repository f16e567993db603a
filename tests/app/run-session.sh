#!/usr/bin/env bash
# Runs one end-to-end session: `kestrova --script SESSION` over a fresh
# temporary home, and checks what it printed.
#
#   run-session.sh KESTROVA LOCGEN DEVSERVER SESSION
#
# The session is a kestrova script; some of its comment lines also set the
# home up and say what must be seen:
#   #! location NAME DISPLAY NAME  an installed location (generated)
#   #! locgen OPTIONS              more kestrova-locgen options for the installed
#                                  locations set up after this line (e.g.
#                                  --smart-replace, --popups 3)
#   #! offer NAME DISPLAY NAME     a location the download service offers; with
#                                  any, kestrova-devserver serves them and the
#                                  home's servers.json points at it
# The home's servers.json points every role kestrova-devserver does not serve
# at 127.0.0.1 where nothing listens: a session asks no host outside this
# machine, and waits on no name look-up.
#   #! feedgen OPTIONS             more kestrova-feedgen options for the feed
#                                  set up after this line (e.g. --message-id 41)
#   #! devserver OPTIONS           more kestrova-devserver options (e.g.
#                                  --package-delay 3: each download runs 3 s)
#   #! feed NAME...                a LumoPages feed for the locations of these
#                                  database names (kestrova-feedgen, beside
#                                  LOCGEN), served by kestrova-devserver
#   #! listingfetch WORD1 WORD2    the single-listing fetch's words, written to
#                                  the home's listingfetch.json (the server reads
#                                  them from there too)
#   #! setting KEY TYPE VALUE      a user default before launch (TYPE: integer,
#                                  bool, string, date; a date may be "now")
#   #! favorite ID                 a listing id in the favourites store
#   #! recent ID ACTION DATE       a row of the recents store (ACTION Viewed or
#                                  Clicked, DATE an ISO 8601 UTC date)
#   #> TEXT                        TEXT must appear in the output, after the
#                                  text the previous #> line matched
#   #server> TEXT                  TEXT must appear in what kestrova-devserver
#                                  printed (the proposals it received)
set -euo pipefail

kestrova=$1 locgen=$2 devserver=$3 session=$4
work=$(mktemp -d)
home=$work/home
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$home"

seed=1
locgen_options=()
feedgen_options=()
devserver_options=()
settings=()
offered=0
served=
feed_args=()
while IFS= read -r line; do
  case "$line" in
    "#! location "*|"#! offer "*)
      read -r _ kind name display <<<"$line"
      extra=()
      if [ "$kind" = location ]; then folder=$home/Documents/data/databases/$name/data; extra=("${locgen_options[@]}")
      else folder=$work/offered/$name; offered=1; fi
      "$locgen" "$folder" --count 120 --seed "$seed" --name "$name" --display "$display" "${extra[@]}" >/dev/null
      seed=$((seed + 1))
      ;;
    "#! feed "*)
      read -r _ _ names <<<"$line"
      generate=()
      for name in $names; do generate+=(--location "$name"); done
      "$(dirname "$locgen")/kestrova-feedgen" "$work/feed" "${generate[@]}" "${feedgen_options[@]}" >/dev/null
      feed_args=(--feed "$work/feed")
      ;;
    "#! favorite "*)
      read -r _ _ id <<<"$line"
      mkdir -p "$home/Documents/favorites"
      sqlite3 "$home/Documents/favorites/favorites.db" \
        "CREATE TABLE IF NOT EXISTS FAVORITES (ID INTEGER PRIMARY KEY, LISTING_ID INTEGER, GROUP_NAME TEXT);
         INSERT INTO FAVORITES (LISTING_ID, GROUP_NAME) VALUES ($((id)), 'Favorites');"
      ;;
    "#! recent "*)
      read -r _ _ id action value <<<"$line"
      case "$action" in Viewed|Clicked) ;; *) echo "run-session: unknown recent action $action" >&2; exit 2 ;; esac
      mkdir -p "$home/Documents/recent"
      sqlite3 "$home/Documents/recent/recent.db" \
        "CREATE TABLE IF NOT EXISTS RECENT (ID INTEGER PRIMARY KEY, LISTING_ID INTEGER, ACTION TEXT, ACTION_DATE DOUBLE);
         INSERT INTO RECENT (LISTING_ID, ACTION, ACTION_DATE) VALUES ($((id)), '$action', $(date -u -d "$value" +%s));"
      ;;
    "#! locgen "*)
      read -r -a locgen_options <<<"${line#"#! locgen "}"
      ;;
    "#! feedgen "*)
      read -r -a feedgen_options <<<"${line#"#! feedgen "}"
      ;;
    "#! devserver "*)
      read -r -a devserver_options <<<"${line#"#! devserver "}"
      ;;
    "#! listingfetch "*)
      read -r _ _ first second <<<"$line"
      printf '{"firstWord":"%s","secondWord":"%s"}\n' "$first" "$second" >"$home/listingfetch.json"
      ;;
    "#! setting "*)
      read -r _ _ key type value <<<"$line"
      case "$type" in
        integer) settings+=("<key>$key</key><integer>$value</integer>") ;;
        bool) settings+=("<key>$key</key><$value/>") ;;
        string) settings+=("<key>$key</key><string>$value</string>") ;;
        date) # "now", or an ISO 8601 UTC date
          [ "$value" = now ] && value=$(date -u +%Y-%m-%dT%H:%M:%SZ)
          settings+=("<key>$key</key><date>$value</date>") ;;
        *) echo "run-session: unknown setting type $type" >&2; exit 2 ;;
      esac
      ;;
  esac
done <"$session"

if [ ${#settings[@]} -gt 0 ]; then
  mkdir -p "$home/Library/Preferences"
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">'
    echo '<plist version="1.0"><dict>'
    printf '%s\n' "${settings[@]}"
    echo '</dict></plist>'
  } >"$home/Library/Preferences/kestrova.plist"
fi

if [ "$offered" = 1 ] || [ ${#feed_args[@]} -gt 0 ]; then
  mkdir -p "$work/offered"
  KESTROVA_HOME=$home "$devserver" "$work/offered" "${feed_args[@]}" "${devserver_options[@]}" \
    >"$work/server.out" 2>"$work/server.err" &
  server_pid=$!
  # Until it says where it listens; the tests' patience (testkit/Patience.h)
  # is the bound for a server that never will.
  give_up=$((SECONDS + ${KESTROVA_TEST_PATIENCE:-120}))
  until grep -q '^servers.json: ' "$work/server.out" 2>/dev/null; do
    if [ "$SECONDS" -ge "$give_up" ] || ! kill -0 "$server_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if ! grep -q '^servers.json: ' "$work/server.out"; then
    echo "run-session: the download service did not start" >&2
    cat "$work/server.err" >&2
    exit 1
  fi
  served=$(sed -n 's/^servers.json: //p' "$work/server.out")
fi
python3 "$(dirname "$0")/../scripts/unreachable_servers.py" ${served:+"$served"} >"$home/servers.json"

status=0
KESTROVA_HOME=$home "$kestrova" --script "$session" >"$work/out" 2>"$work/err" || status=$?
output=$(cat "$work/out")
if [ "$status" != 0 ]; then
  echo "run-session: kestrova ended with status $status" >&2
  cat "$work/out" "$work/err" >&2
  exit 1
fi

rest=$output
number=0
while IFS= read -r line; do
  number=$((number + 1))
  case "$line" in
    "#> "*)
      expected=${line#"#> "}
      if [[ "$rest" != *"$expected"* ]]; then
        echo "run-session: $session line $number: \"$expected\" was not seen where expected" >&2
        echo "----- output -----" >&2
        echo "$output" >&2
        exit 1
      fi
      rest=${rest#*"$expected"}
      ;;
  esac
done <"$session"
while IFS= read -r line; do
  case "$line" in
    "#server> "*)
      expected=${line#"#server> "}
      if ! grep -qF -- "$expected" "$work/server.out" 2>/dev/null; then
        echo "run-session: $session: the server did not print \"$expected\"" >&2
        cat "$work/server.out" >&2 2>/dev/null || true
        exit 1
      fi
      ;;
  esac
done <"$session"
echo "$(basename "$session"): passed"
# KESTROVA_SESSION_SHOW=1 prints the session's screens too.
if [ -n "${KESTROVA_SESSION_SHOW:-}" ]; then echo "$output"; fi
