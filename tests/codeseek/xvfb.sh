#!/usr/bin/env bash
# xvfb.sh PROGRAM [ARGS]: runs PROGRAM on a virtual screen of its own (1024x768), closed afterwards.
# The web view's browser runs without its sandbox here: the sandbox cannot start as root, which is
# how the tests run. The program itself never turns it off.
set -u
command -v Xvfb >/dev/null || { echo "xvfb.sh: Xvfb is not installed (scripts/deps.sh)"; exit 77; }
fd_file=$(mktemp)
# -displayfd lets the server take the first free display itself, so parallel runs do not collide.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fd_file" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -f "$fd_file"' EXIT
for _ in $(seq 100); do
  [ -s "$fd_file" ] && break
  kill -0 $xvfb 2>/dev/null || break
  sleep 0.1
done
display=$(tr -dc 0-9 < "$fd_file")
[ -n "$display" ] || { echo "xvfb.sh: the virtual screen did not start"; exit 1; }
DISPLAY=:$display QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 \
  QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu ${QTWEBENGINE_CHROMIUM_FLAGS:-}" "$@"
