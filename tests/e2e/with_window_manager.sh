#!/bin/sh
# with_window_manager.sh -- runs a command in the current X server with a window manager running
#
# Full screen and the close button need a window manager, as on any desktop. The command
# starts only once openbox has finished starting (it runs its --startup command then):
# openbox claims the screen early in its start-up, and a window mapped between that and
# the end of it may never be shown. The bound only catches an openbox that never gets there;
# if it fails, the message says what happened and what openbox printed.
BOUND=90
. "$(dirname "$0")/beside_command.sh"
scratch=$(mktemp -d) || exit 1
openbox --sm-disable --startup "touch $scratch/ready" >"$scratch/log" 2>&1 &
wm=$!
if ! wait_ready "the window manager (openbox)" $wm "$scratch/log" $BOUND "[ -e '$scratch/ready' ]"; then
  rm -rf "$scratch"
  exit 1
fi
run_beside "the window manager (openbox)" $wm "$scratch/log" "$@"
status=$?
rm -rf "$scratch"
exit $status
