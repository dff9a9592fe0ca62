# beside_command.sh -- sourced by the scripts that start a helper (a window manager, a compositor) for a test command
#
# wait_ready NAME PID LOG BOUND CONDITION: polls CONDITION (a shell command) every 0.1 s until
# it holds; 1 if the helper exits first or BOUND seconds pass, having said which and what the
# helper printed to LOG. The bound only catches a helper that never gets ready.
# run_beside NAME PID LOG COMMAND...: runs the command, says if the helper died meanwhile,
# stops the helper and returns the command's status.
wait_ready() {
  name=$1 helper=$2 log=$3 bound=$4 condition=$5
  deadline=$(($(date +%s) + bound))
  until eval "$condition"; do
    if ! kill -0 "$helper" 2>/dev/null; then
      wait "$helper"
      echo "$name exited with status $? before it had started on $DISPLAY:" >&2
      sed "s/^/  $name: /" "$log" >&2
      return 1
    fi
    if [ "$(date +%s)" -ge $deadline ]; then
      echo "$name had not started on $DISPLAY within $bound s:" >&2
      sed "s/^/  $name: /" "$log" >&2
      kill "$helper" 2>/dev/null
      return 1
    fi
    sleep 0.1
  done
}

run_beside() {
  name=$1 helper=$2 log=$3
  shift 3
  "$@"
  status=$?
  if ! kill -0 "$helper" 2>/dev/null; then
    wait "$helper"
    echo "$name exited with status $? while the command ran:" >&2
    sed "s/^/  $name: /" "$log" >&2
  fi
  kill "$helper" 2>/dev/null
  wait "$helper" 2>/dev/null
  return $status
}
