# Sourced by the real-run tests: installs the build into a temporary folder
# and starts a virtual X display for the program. Sets `tmp` (removed at the
# end, with the program `app` and the display stopped), DISPLAY and
# QT_QPA_PLATFORM, and defines `fail`.
#   source real_run_setup.sh BUILD_DIR
tmp=$(mktemp -d)
app= xvfb=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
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
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "no virtual display"
export DISPLAY=":$(cat "$tmp/display")" QT_QPA_PLATFORM=xcb
# Built with AddressSanitizer, strict string checks would take libxkbcommon's
# strndup of a length-counted, unterminated key name (X's own data) for an
# overflow; the other tests keep them.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi
