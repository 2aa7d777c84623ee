#!/usr/bin/env bash
# The installed program under a file-size limit of 0 bytes (a full disk, as
# far as the program can tell), on a virtual X display: its own start-up
# keeps a write past the limit from killing it, so closing the start window
# shows that the roster could not be saved, and the program ends normally
# after OK, with no roster written. A run without the limit closes at once
# and writes the roster, so the message is the limit's.
#   file_size_limit_test.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/../common/real_run_setup.sh" "$build"

title='^トルヴィク$'
windows() { xdotool search --onlyvisible --name "$title" 2>/dev/null || true; }

# Starts the program in a fresh data folder, under `limit` bytes per file,
# and waits for its start window; its output goes to a pipe, which no file
# size limit touches.
start() {
  local limit=$1
  rm -rf "$tmp/data" && mkdir "$tmp/data"
  cp "$tmp/install/TolvikHelpFile.txt" "$tmp/data/"
  (cd "$tmp/data" && exec prlimit --fsize="$limit" -- "$tmp/install/tolvik" 2> >(cat >"$tmp/tolvik.log")) &
  app=$!
  for _ in $(seq 300); do
    [ -n "$(windows)" ] && break
    kill -0 "$app" 2>/dev/null || { wait "$app" && status=0 || status=$?; fail "the program ended at start-up with status $status (limit $limit)"; }
    sleep 0.1
  done
  start_window=$(windows)
  [ "$(echo "$start_window" | wc -l)" = 1 ] || fail "no start window alone (limit $limit): $start_window"
  sleep 0.5
}

# Clicks 終了 on the start window.
close_start_window() { xdotool mousemove --window "$start_window" 972 28 click 1; }

# Waits up to 10 s for the program's end; sets `status` to its exit status,
# or "running".
await_end() {
  status=running
  for _ in $(seq 100); do
    if ! kill -0 "$app" 2>/dev/null; then
      status=0
      wait "$app" || status=$?
      app=
      return
    fi
    sleep 0.1
  done
}

# Without a limit: no message, the roster is written and the program ends.
start unlimited
close_start_window
await_end
[ "$status" = 0 ] || fail "the program did not end normally without a limit (status $status)"
[ -s "$tmp/data/UserNameData.txt" ] || fail "no roster written without a limit"

# Under the limit: the save fails with its message box over the start window.
start 0
[ -e "$tmp/data/UserNameData.txt" ] && fail "a roster file was left by the failed first-start write"
close_start_window
box=
for _ in $(seq 100); do
  box=$(windows | grep -vx "$start_window" || true)
  [ -n "$box" ] && break
  kill -0 "$app" 2>/dev/null || { wait "$app" && status=0 || status=$?; fail "the program ended with status $status instead of telling (153: killed by SIGXFSZ)"; }
  sleep 0.1
done
[ -n "$box" ] || fail "no message box when the roster could not be saved"
read -r width height < <(xdotool getwindowgeometry --shell "$box" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | paste -sd' ')
[ "$width" -lt 900 ] && [ "$height" -lt 400 ] || fail "the second window is not a message box (${width}x$height)"
xdotool mousemove --window "$box" $((width / 2)) 10 key Return
await_end
[ "$status" = 0 ] || fail "the program did not end normally after the message (status $status)"
[ -e "$tmp/data/UserNameData.txt" ] && fail "a roster file was written past the limit"
echo "file-size limit: the save failed with a message and the program ended normally"
