#!/usr/bin/env bash
# Runs a program as a client of a Wayland compositor: weston nested in the X server
# this runs under (xvfb-run), with a runtime folder of its own; weston ends with it.
#
#   under_weston.sh <program> [arguments...]
set -euo pipefail
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
weston --backend=x11-backend.so --socket=wl-test --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston=$!
cleanup() {
  kill "$weston" 2>/dev/null || true
  wait "$weston" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
# Its socket appears when it takes clients; looked for with a bound.
for _ in $(seq 200); do
  [ -S "$runtime/wl-test" ] && break
  sleep 0.05
done
[ -S "$runtime/wl-test" ] || { cat "$runtime/weston.log" >&2; echo "weston did not start" >&2; exit 1; }
status=0
WAYLAND_DISPLAY=wl-test QT_QPA_PLATFORM=wayland "$@" || status=$?
[ "$status" = 0 ] || tail -5 "$runtime/weston.log" >&2
exit "$status"
