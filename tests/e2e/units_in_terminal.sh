#!/usr/bin/env bash
# End to end in a real terminal: start on a fresh workspace, choose "Use English Units" from the
# UNITS menu with the keyboard, leave with Ctrl+X, and check "StartUp.set" and the terminal.
set -euo pipefail
bin=$1
work=$(mktemp -d)
session="vortanx-e2e-$$"
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT

"$bin" init "$work/ws" >/dev/null
# The title is skipped in this test so the wait does not depend on timing.
sed -i 's/"",\("128K"\)/"Skip",\1/' "$work/ws/STARTUP.SET"

wait_for() {  # wait_for TEXT: until the pane shows TEXT (10 s at most)
  for _ in $(seq 100); do
    tmux capture-pane -p -t "$session" | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; tmux capture-pane -p -t "$session"; return 1
}

tmux new-session -d -s "$session" -x 80 -y 25 "TERM=xterm-256color $bin --dir $work/ws; echo VORTANX-ENDED \$?; sleep 30"
wait_for "VORTANX"
tmux send-keys -t "$session" Space
wait_for "MENU<Alt/Arrows>"
tmux send-keys -t "$session" M-u
wait_for "Use English Units"
tmux send-keys -t "$session" Down Down Enter
sleep 0.3
tmux send-keys -t "$session" C-x
wait_for "VORTANX-ENDED 0"

grep -q '^"English",9,640,350,"LPT1","Skip","128K"' "$work/ws/STARTUP.SET" || {
  echo "StartUp.set not rewritten:"; cat "$work/ws/STARTUP.SET"; exit 1; }
# The terminal came back: the program's screen is gone from the pane.
if tmux capture-pane -p -t "$session" | grep -qF "MENU<Alt/Arrows>"; then
  echo "terminal not restored"; tmux capture-pane -p -t "$session"; exit 1
fi
