#!/usr/bin/env bash
# End to end in tmux: one session by keys alone and one by the mouse alone (typing only the
# values and names) each make a parameter set, run it, plot it and compare it with another
# run. Typing into a field replaces its selected text, so nothing typed is
# lost: the stored .PAR files hold the values as typed. The run's summary stays inside its
# frame, and tmux's pane title is the same after the sessions as before.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin" --skip-title
ws=$E2E_WS
# A stored run of the default set, to compare with.
"$bin" run PDEFAULT --dir "$ws" >/dev/null

fail() { echo "$*"; e2e_screen; exit 1; }
# Every row of the run's screen between the menu bar and the hint line is inside the frame.
check_frame() {
  e2e_screen | awk -v what="$1" '
    NR >= 2 && NR <= 23 && !(substr($0, 1, 1) == "\342\224\202" || $0 ~ /^│.*│ *$/) { bad = bad " " NR }
    NR == 24 && $0 !~ /^└/ { bad = bad " 24" }
    NR == 25 && $0 !~ /F1 Help/ { bad = bad " 25" }
    END { if (bad != "") { print what ": rows outside the frame:" bad; exit 1 } }' || fail
}
# Leaves the plot screens, pressing `key` until the main screen shows again.
leave_plots() {
  local i
  for ((i = 0; i < 40; i++)); do
    e2e_screen | grep -qF "Ctrl+X Exit" && return 0
    "$@"
    sleep 0.25
  done
  fail "the plots did not end"
}

# The program starts after a moment, so the pane has its title before the program is there.
start() {
  e2e_start bash -c 'sleep 0.5; exec "$0" --dir "$1"' "$bin" "$ws"
  title_before=$(e2e_title "before the program")
}
# The pane title is what it was: no query of the program has become the title.
check_title() {
  [[ "$(e2e_title)" == "$title_before" ]] || fail "$1: the pane title became '$(e2e_title)'"
}

# ---- keys alone
start
e2e_wait_for "Press any key"
e2e_keys Space
e2e_wait_for "Ctrl+X Exit"
# Inside tmux the hint line names F10 for the menus.
e2e_screen | grep -qF "F10 Menu" || fail "no F10 on the hint line inside tmux"
e2e_keys F10 Enter
e2e_wait_for "PARAMETER FILE"
# Tab twice to the start voltage: its text is selected, so 5500 replaces 5000.
e2e_keys Tab Tab
e2e_type 5500
e2e_wait_for "5500     volts"
for _ in $(seq 22); do e2e_keys Tab; done
e2e_type KEYS
e2e_wait_for "Save as File Name KEYS"
e2e_keys Tab Enter Enter
e2e_wait_for "PROGRAM SETUP"
e2e_keys Enter Enter
e2e_wait_for "VBank= 5500"
check_frame "verification"
e2e_keys Space
e2e_wait_for "RUN TIME=" 60
check_frame "summary"
e2e_keys Space
leave_plots e2e_keys Escape
check_title "after the plots"
grep -q '^"KEYS","Default forming set-up",5500,100,' "$ws/KEYS.PAR" || {
  echo "KEYS.PAR:"; cat "$ws/KEYS.PAR"; exit 1; }
# PLOT DATA, "Compare Different Runs": PDEFAULT stands in field 1, KEYS into field 2, Enter
# down the fields and the groups (SI, Bank Voltage) to GOTO PLOT; YES in the text window.
e2e_keys F10 Right Down Enter
e2e_wait_for "COMPARISON PLOTS"
e2e_keys Enter
e2e_type KEYS
e2e_keys Enter Enter Enter Enter Enter
e2e_wait_for "TEXT FOR PLOT"
e2e_keys Enter
leave_plots e2e_keys Escape
grep -q '"PDEFAULT"' "$ws/RUNCOMP.SET" && grep -q '"KEYS"' "$ws/RUNCOMP.SET" || {
  echo "RUNCOMP.SET:"; cat "$ws/RUNCOMP.SET"; exit 1; }
e2e_keys C-x
e2e_wait_exit 0
e2e_check_restored
check_title "after the program"

# ---- the mouse alone
start
e2e_wait_for "Press any key"
e2e_click 10 40
e2e_wait_for "Ctrl+X Exit"
# MAIN MENU, "Parameter File".
e2e_click 1 4
e2e_wait_for "Program SetUp"
e2e_click 3 5
e2e_wait_for "PARAMETER FILE"
# A click into the start voltage selects its text: six BackSpaces and 5600 give 5600.
e2e_click 6 20
e2e_keys BSpace BSpace BSpace BSpace BSpace BSpace
e2e_type 5600
e2e_wait_for "5600     volts"
# The template name is full (PDEFAULT): after End a ninth letter rings and says why.
e2e_click 3 42
e2e_keys End
e2e_type X
e2e_wait_for "the field holds 8 characters"
e2e_click 20 23
e2e_type MOUSE
e2e_wait_for "Save as File Name MOUSE"
e2e_click 23 9
e2e_wait_for "PROGRAM SETUP"
# GOTO RUN.
e2e_click 24 18
e2e_wait_for "VBank= 5600"
e2e_click 12 40
e2e_wait_for "RUN TIME=" 60
e2e_click 12 40
e2e_wait_for "TEXT FOR PLOT"
# YES in the plot text window; then a click leaves each plot.
e2e_click 13 57
leave_plots e2e_click 12 40
grep -q '^"MOUSE","Default forming set-up",5600,100,' "$ws/MOUSE.PAR" || {
  echo "MOUSE.PAR:"; cat "$ws/MOUSE.PAR"; exit 1; }
# PLOT DATA, "Compare Different Runs": MOUSE into field 1 (a click into the field being
# edited puts the insertion point there), KEYS into field 2 (a click selects its text); GOTO
# PLOT.
e2e_click 1 17
e2e_wait_for "Compare Different Runs"
e2e_click 4 18
e2e_wait_for "COMPARISON PLOTS"
e2e_click 6 40
e2e_keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
e2e_type MOUSE
e2e_wait_for "FileName1 <ENTER>MOUSE "

e2e_click 7 31
e2e_type KEYS
e2e_wait_for "FileName2 <ENTER>KEYS"
e2e_click 20 21
e2e_wait_for "TEXT FOR PLOT"
e2e_click 13 57
leave_plots e2e_click 12 40
grep -q '"MOUSE"' "$ws/RUNCOMP.SET" && grep -q '"KEYS"' "$ws/RUNCOMP.SET" || {
  echo "RUNCOMP.SET:"; cat "$ws/RUNCOMP.SET"; exit 1; }
# MAIN MENU, "Exit Program".
e2e_click 1 4
e2e_wait_for "Exit Program"
e2e_click 7 5
e2e_wait_exit 0
e2e_check_restored
check_title "after the program"
echo "keys and mouse: ok"
