#!/bin/sh
# with_weston.sh -- runs a command under a weston compositor of its own: with_weston.sh WxH SCALE seat|no-seat COMMAND...
#
# Weston's X11 back end shows its output, WxH physical pixels at the whole SCALE, as one X
# window at the top left of the current X server, which takes input for it (xdotool) and
# shows what it draws (XGetImage). XWayland serves the desktop's X clients, as on a desktop.
# With no-seat it runs its headless back end instead, which offers no input seat at all and
# shows nothing (the X11 back end offers a seat even without input). The command finds
# WAYLAND_DISPLAY, and
# XWAYLAND_DISPLAY for X clients under weston; DISPLAY stays the outer server, and
# WESTON_OUTPUT and WESTON_SCALE say what weston was given.
#
# The compositor's runtime directory is private, so runs at the same time never share a
# socket; weston picks a free display number for XWayland itself. The bound only catches a
# weston that never gets ready; if it fails, the message says what weston printed.
BOUND=90
. "$(dirname "$0")/beside_command.sh"
output=$1
scale=$2
seat=$3
shift 3
width=${output%x*}
height=${output#*x}
backend=x11-backend.so
[ "$seat" = no-seat ] && backend=headless-backend.so
runtime=$(mktemp -d) || exit 1
chmod 700 "$runtime"
# Both back ends take the output's size in logical units.
XDG_RUNTIME_DIR=$runtime weston --no-config --idle-time=0 --backend=$backend --use-pixman \
  --width=$((width / scale)) --height=$((height / scale)) --scale="$scale" --xwayland --socket=wayland-e2e \
  >"$runtime/log" 2>&1 &
compositor=$!
# Ready once the socket is there and weston has said which display XWayland takes.
ready() {
  [ -S "$runtime/wayland-e2e" ] || return 1
  xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$runtime/log")
  [ -n "$xwayland" ]
}
if ! wait_ready weston $compositor "$runtime/log" $BOUND ready; then
  rm -rf "$runtime"
  exit 1
fi
export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-e2e XWAYLAND_DISPLAY="$xwayland" WESTON_OUTPUT="$output" \
  WESTON_SCALE="$scale"
run_beside weston $compositor "$runtime/log" "$@"
status=$?
rm -rf "$runtime"
exit $status
