#!/usr/bin/env bash
# Starts the application; without a display it runs under a virtual one.
set -euo pipefail
app="$1"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$app"
fi
echo "run-app: no display found, starting under xvfb-run" >&2
exec xvfb-run -a -s "-screen 0 1600x1000x24" "$app"
