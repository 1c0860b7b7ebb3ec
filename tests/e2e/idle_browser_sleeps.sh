#!/usr/bin/env bash
# The browser, started with nothing to do, must sleep: over a few seconds of idling
# it may use no more than a couple of scheduler ticks of processor time. A busy
# timer or a polling loop would use hundreds.
set -euo pipefail
browser=$1
home=$(mktemp -d)
# The browser writes its settings back as it ends: let it finish before cleaning up.
trap 'kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$home"' EXIT
KESTRAVON_HOME=$home XDG_RUNTIME_DIR=$home "$browser" -nosplash >"$home/out.log" 2>&1 &
pid=$!

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }

# Let start-up finish (the home page loaded and drawn): the process has settled once
# half a second passes without a tick. Under a sanitizer on a busy machine that
# takes longer than the couple of seconds it takes otherwise.
last=-1
for _ in $(seq 60); do
  sleep 0.5
  kill -0 "$pid" || { echo "browser exited early"; cat "$home/out.log"; exit 1; }
  now=$(ticks)
  [ "$now" = "$last" ] && break
  last=$now
done
before=$(ticks)
sleep 3
after=$(ticks)
used=$((after - before))
echo "processor ticks used while idle: $used"
if [ "$used" -gt 3 ]; then
  echo "the idle browser is using processor time"
  exit 1
fi
