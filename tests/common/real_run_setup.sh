# Sourced by the real-run tests: installs the build into a temporary folder
# and starts a virtual X display for the program. Sets `tmp` (removed at the
# end, with the program `app` and the display stopped), DISPLAY and
# QT_QPA_PLATFORM, and defines `fail`.
#   source real_run_setup.sh BUILD_DIR
tmp=$(mktemp -d)
app= xvfb=
# The display is waited for until it has ended: a server still shutting
# down unlinks its socket by name, and would take the socket of the next
# test's server, which -displayfd may have given the same number.
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
# A failure shows what the program and the display wrote, to tell why.
fail() {
  echo "FAIL: $*" >&2
  local log
  for log in "$tmp"/*.log; do
    [ -s "$log" ] && { echo "--- ${log##*/}:"; cat "$log"; } >&2
  done
  exit 1
}

cmake --install "$1" --prefix "$tmp/install" >/dev/null
# Starts a virtual display and waits until it answers; false when it does
# not. Other tests start and stop displays at the same time: one that is
# shutting down unlinks its socket and lock file by name, and may take those
# of a display that was just given its number.
start_display() {
  : >"$tmp/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>>"$tmp/xvfb.log" &
  xvfb=$!
  local _
  for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
  [ -s "$tmp/display" ] || return 1
  export DISPLAY=":$(cat "$tmp/display")" QT_QPA_PLATFORM=xcb
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
for attempt in 1 2 3; do
  start_display && break
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
  [ "$attempt" -eq 3 ] && fail "no virtual display answers"
done
# Built with AddressSanitizer, strict string checks would take libxkbcommon's
# strndup of a length-counted, unterminated key name (X's own data) for an
# overflow; the other tests keep them.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi
