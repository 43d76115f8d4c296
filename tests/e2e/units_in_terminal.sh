#!/usr/bin/env bash
# End to end in a real terminal: start on a fresh workspace, choose "Use English Units" from the
# UNITS menu with the keyboard, leave with Ctrl+X, and check "StartUp.set" and the terminal.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin" --skip-title
ws=$E2E_WS

e2e_start "$bin" --dir "$ws"
e2e_wait_for "VORTANX"
e2e_keys Space
e2e_wait_for "Ctrl+X Exit"
e2e_keys M-u
e2e_wait_for "Use English Units"
e2e_keys Down Down Enter
e2e_wait_gone "Use English Units"
e2e_keys C-x
e2e_wait_exit 0
e2e_check_restored

grep -q '^"English",9,640,350,"LPT1","Skip","128K"' "$ws/STARTUP.SET" || {
  echo "StartUp.set not rewritten:"; cat "$ws/STARTUP.SET"; exit 1; }
