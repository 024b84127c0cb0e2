#!/usr/bin/env bash
# Runs inside xvfb-run: starts velmora on a document, waits for a mapped
# window titled "Lumo" and for the document's project to exist, gives the
# window the keyboard focus, moves to the third segment with Ctrl+Down twice,
# types TRANSLATION into it and, before the pause that writes edits, ends the
# program as a session ending does (SIGTERM) and prints its exit code.
# Usage: VELMORA_DATA_DIR=… xvfb_smoke.sh VELMORA DOCUMENT TRANSLATION
set -u
velmora=$1
document=$2
translation=$3
"$velmora" "$document" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lumo$' | head -n 1)
if [[ -z "$window" ]]; then
  echo "no window titled Lumo" >&2
  kill -9 "$pid"
  exit 3
fi
echo "mapped $window"
# The document opens after the first frame, as a new project in the data folder.
for _ in $(seq 1 600); do
  [[ -n "$(find "$VELMORA_DATA_DIR" -name project.db 2>/dev/null)" ]] && break
  sleep 0.1
done
sleep 0.5
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+Down
xdotool key --clearmodifiers ctrl+Down
xdotool type --clearmodifiers --delay 20 "$translation"
sleep 0.5
kill -TERM "$pid"
wait "$pid"
echo "exit $?"
