#!/usr/bin/env bash
# The terminal backend in a real terminal: the graphic title and the text screen after it, the
# small-terminal notice and the redraw after enlarging, a mouse click on the menu bar, and the
# terminal restored after SIGTERM and after a crash signal.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS

e2e_start "$bin" --dir "$ws"
e2e_wait_for "Press any key"
e2e_keys Space
e2e_wait_for "Ctrl+X Exit"
# Leaving the graphics screen leaves no trace of it on the text screen.
if e2e_screen | LC_ALL=C.UTF-8 grep -qP '[\x{2800}-\x{28FF}]'; then
  echo "graphics left on the text screen:"; e2e_screen; exit 1
fi

e2e_resize 60 20
e2e_wait_for "Please enlarge"
e2e_resize 80 25
e2e_wait_for "Ctrl+X Exit"
e2e_wait_gone "Please enlarge"

# A click on the UNITS title opens its menu.
col=$(e2e_screen | awk 'NR == 1 { print index($0, "UNITS") + 1 }')
[[ "$col" -gt 1 ]] || { echo "no UNITS title on row 1"; e2e_screen; exit 1; }
e2e_click 1 "$col"
e2e_wait_for "Use English Units"
e2e_keys Escape
e2e_wait_gone "Use English Units"

e2e_signal TERM
e2e_wait_exit 143
e2e_check_restored
e2e_cleanup

# A crash signal: the terminal is restored, then the signal takes its default course.
e2e_start "$bin" --dir "$ws"
e2e_wait_for "Press any key"
e2e_signal ABRT
e2e_wait_exit 134
e2e_check_restored
