#!/usr/bin/env bash
# Runs a program on the X display that xvfb-run made, under the openbox
# window manager, as a user's desktop runs it:
#   wm-run.sh [--monitor WxH]... program [arguments]
# Each --monitor takes the next part of the screen, left to right, as a
# monitor of its own (xrandr), so that two monitors make one desktop. The
# server must keep what is set between clients (xvfb-run -s -noreset).
set -euo pipefail

monitors=()
while [ "${1:-}" = --monitor ]; do
  monitors+=("$2")
  shift 2
done

x=0
output=screen # the one output of Xvfb; the first monitor takes it over
for m in "${monitors[@]}"; do
  w=${m%x*}
  h=${m#*x}
  xrandr --setmonitor "VLM$x" "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+$x+0" "$output" >/dev/null
  output=none
  x=$((x + w))
done

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true' EXIT
# The window manager is there once it names itself on the root window.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

VLM_WINDOW_MANAGER=openbox "$@"
