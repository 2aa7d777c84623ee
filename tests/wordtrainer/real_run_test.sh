#!/usr/bin/env bash
# One real run of the installed program on a virtual X display: the trainer
# is opened from the start window, Shift+0 chooses "0.05", F10 starts
# continuous display and the large word visibly steps with only the word in
# view; Esc stops it and the selection, category and list bands are back.
#   real_run_test.sh BUILD_DIR SCREEN_CHECK
set -euo pipefail
build=$1
check=$2
source "$(dirname "$0")/../common/real_run_setup.sh" "$build"

mkdir "$tmp/data"
cp "$tmp/install/TolvikHelpFile.txt" "$tmp/data/"
(cd "$tmp/data" && exec "$tmp/install/tolvik") 2>"$tmp/tolvik.log" &
app=$!

# The start window, with its first user chosen: open the trainer.
start=$(timeout 30 xdotool search --sync --onlyvisible --name '^トルヴィク$' | head -1) || fail "no start window"
sleep 0.5
xdotool mousemove --window "$start" 746 546 click 1
trainer=$(timeout 30 xdotool search --sync --onlyvisible --name '^ケルミナ' | head -1) || fail "no trainer window"
sleep 1
xdotool mousemove --window "$trainer" 500 560  # keys go to the window under the pointer

grab() { "$check" grab "$tmp/$1.png" || fail "cannot grab the screen"; }
plain() { "$check" plain "$tmp/$1.png" "${@:2}"; }
brown=(128 64 0)                 # the window's background
selection=(10 40 860 60)         # display filters and searches
category=(760 160 240 180)       # category buttons
list=(20 130 700 300)            # the word grid
word=(120 490 880 110)           # the large word

xdotool key shift+0 F10
sleep 0.5
grab running1
sleep 0.4
grab running2
"$check" same "$tmp/running1.png" "$tmp/running2.png" "${word[@]}" && fail "the word does not step"
for band in selection category list; do
  declare -n area=$band
  plain running2 "${area[@]}" "${brown[@]}" || fail "the $band band is in view during a fast run"
done

# Esc stops the run. A key that comes while a word is being put on show is
# refused, and at 0.05 s a busy machine spends most of its time there; so,
# as a user would, Esc is pressed again on each look until the word holds
# still, a few looks at most.
stopped=
for _ in $(seq 6); do
  xdotool key Escape
  sleep 0.5
  grab stopped1
  sleep 0.4
  grab stopped2
  "$check" same "$tmp/stopped1.png" "$tmp/stopped2.png" "${word[@]}" && { stopped=1; break; }
done
[ -n "$stopped" ] || fail "the word still steps after Esc"
for band in selection category list; do
  declare -n area=$band
  plain stopped2 "${area[@]}" "${brown[@]}" && fail "the $band band is not back after Esc"
done
echo "real run: stepped at 0.05 and stopped with every band back"
