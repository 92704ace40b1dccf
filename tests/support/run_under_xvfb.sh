#!/bin/sh
# Runs a test program on a private X server. Without Xvfb the program runs
# as it is and skips its window tests for want of a display.
export DBUS_SESSION_BUS_ADDRESS=disabled:
unset WAYLAND_DISPLAY
if command -v xvfb-run >/dev/null 2>&1; then
  # xvfb-run -a picks a free display with a check that races when two start
  # at once (another build's tests, say): one private server at a time.
  if command -v flock >/dev/null 2>&1; then
    exec flock "/tmp/teldora-xvfb-$(id -u).lock" xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  fi
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
fi
unset DISPLAY
exec "$@"
