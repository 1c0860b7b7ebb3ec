#!/usr/bin/env bash
# The real browser's first run in an empty settings directory: it creates the
# preferences file, the global history and the hotlist there, and when it is told
# to end it writes its settings back without losing a line of the file.
set -euo pipefail
browser=$1
seed=$2
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
home=$work/settings
mkdir "$home"

# A Japanese locale, so the first run keeps the seed's language as shipped.
unset LC_ALL LC_MESSAGES
KESTRAVON_HOME=$home XDG_RUNTIME_DIR=$work LANG=ja_JP.UTF-8 "$browser" -nosplash >"$work/out.log" 2>&1 &
pid=$!

# Start-up is done once both navigation files exist.
for _ in $(seq 150); do
  [ -f "$home/hotlist.htm" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "browser exited early"; cat "$work/out.log"; exit 1; }
  sleep 0.1
done
for f in kestravo.ini globhist.htm hotlist.htm; do
  [ -f "$home/$f" ] || { echo "missing $f"; ls -la "$home"; exit 1; }
done
printf '<!-- Empty file -->\n' | cmp -s - "$home/globhist.htm" || { echo "bad globhist.htm"; exit 1; }
printf '<!-- Empty file -->\n' | cmp -s - "$home/hotlist.htm" || { echo "bad hotlist.htm"; exit 1; }

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || { echo "browser ended with $status"; cat "$work/out.log"; exit 1; }

# Every line of the seed file is still there, in order, and the frame's placement
# has been written.
awk 'BEGIN { n = 0; i = 0 }
     NR == FNR { want[n++] = $0; next }
     i < n && $0 == want[i] { i++ }
     END { if (i < n) { print "lost line: " want[i]; exit 1 } }' "$seed" "$home/kestravo.ini"
grep -q '^x_pos=' "$home/kestravo.ini" || { echo "placement not written"; exit 1; }
echo "first run ok"
