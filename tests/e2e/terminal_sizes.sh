#!/usr/bin/env bash
# Terminal sizes in a real terminal: started too small, the notice says the size and the title's
# pause waits behind it; a larger terminal shows the title in more cells and the main screen
# centred; keys typed while the terminal is too small are thrown away (Ctrl+X does not end the
# program); the terminal is restored at the end.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS

E2E_COLS=60 E2E_ROWS=20 e2e_start "$bin" --dir "$ws"
e2e_wait_for "Please enlarge it, or start Vortanx"
e2e_wait_for "60x20."
# Longer than the title's 3-second pause: it must not run out behind the notice.
sleep 3.5
e2e_resize 160 50
e2e_wait_for "Simulation Software"
e2e_wait_gone "Please enlarge"
# The title in more cells: its drawing reaches past column 80.
wide=$(e2e_screen | LC_ALL=C.UTF-8 awk '{ if (length($0) > 80 && substr($0, 81) ~ /[^ ]/) n++ } END { print n + 0 }')
[[ "$wide" -gt 5 ]] || { echo "the title stays in 80 columns:"; e2e_screen; exit 1; }

# After the pause, the main screen in the middle: its status row (row 25) at row 13 + 24,
# starting at column 41.
e2e_wait_for "Ctrl+X Exit" 8
pos=$(e2e_screen | awk '/Ctrl\+X Exit/ { print NR "," index($0, "  F1 Help") }')
[[ "$pos" == "37,41" ]] || { echo "main screen not centred (status row at $pos):"; e2e_screen; exit 1; }

# Too small again: Ctrl+X and Alt+U typed now are thrown away.
e2e_resize 60 20
e2e_wait_for "Please enlarge it, or start Vortanx"
e2e_wait_for "60x20."
e2e_keys C-x M-u
sleep 0.5
e2e_resize 80 25
e2e_wait_for "Ctrl+X Exit"
sleep 0.3
[[ -n "$(e2e_pid)" ]] || { echo "a key typed behind the notice ended the program"; exit 1; }
if e2e_screen | grep -qF "Use English Units"; then
  echo "a key typed behind the notice opened a menu:"; e2e_screen; exit 1
fi

e2e_keys C-x
e2e_wait_exit 0
e2e_check_restored
