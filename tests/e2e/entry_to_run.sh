#!/usr/bin/env bash
# End to end in a real terminal: from the main menu, enter a parameter set (one value
# changed), save it under a new name, choose a display option in the program setup dialog and
# run it; then check the parameter file, the stored setup and the run data files.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin" --skip-title
ws=$E2E_WS

tabs() { local i; for ((i = 0; i < $1; i++)); do e2e_keys Tab; done; }

e2e_start "$bin" --dir "$ws"
e2e_wait_for "Press any key"
e2e_keys Space
e2e_wait_for "Ctrl+X Exit"

# "Parameter File": the form shows the current set.
e2e_keys M-m
e2e_wait_for "Parameter File"
e2e_type P
e2e_wait_for "PARAMETER FILE"
e2e_wait_for "Type Template FileName, Press ENTER"
# The start voltage (two Tabs from the template name): 5000 becomes 6000.
tabs 2
e2e_keys BSpace BSpace BSpace BSpace BSpace
e2e_type 6000
e2e_wait_for "6000"
# The save-as name, 22 fields on; Enter in the description moves to SAVE, Enter saves.
tabs 22
e2e_type NEWSET
e2e_wait_for "Save as File Name NEWSET"
e2e_keys Tab Enter Enter
e2e_wait_for "PROGRAM SETUP"
[[ -f "$ws/NEWSET.PAR" ]] || { echo "NEWSET.PAR not written"; ls "$ws"; e2e_screen; exit 1; }

# The setup: "DISPLAY CALCULATIONS, SAVE & PLOT DATA" (button 9), then Enter on each group
# down to "GOTO RUN".
tabs 8
e2e_keys Enter
for _ in 1 2 3 4 5 6; do e2e_keys Enter; done
e2e_wait_for "Verify ParameterFile data"
e2e_wait_for "NEWSET"
e2e_wait_for "VBank= 6000"
e2e_keys Space
e2e_wait_for "RUN TIME=" 60
e2e_keys Space
# The run has written its run data files; its plots follow.
for ext in DVT DIC DPR DVL DDX DLX; do
  for _ in $(seq 100); do [[ -s "$ws/NEWSET.$ext" ]] && break; sleep 0.1; done
  [[ -s "$ws/NEWSET.$ext" ]] || { echo "NEWSET.$ext not written"; ls "$ws"; e2e_screen; exit 1; }
done

grep -q '^"NEWSET","Default forming set-up",6000,100,' "$ws/NEWSET.PAR" || {
  echo "NEWSET.PAR:"; cat "$ws/NEWSET.PAR"; exit 1; }
grep -q '^"PDEFAULT","Default forming set-up",5000,' "$ws/PDEFAULT.PAR" || {
  echo "PDEFAULT.PAR changed:"; cat "$ws/PDEFAULT.PAR"; exit 1; }
# The stored setup: SI plots, no line printing, display option 3, all plot sets, printout on.
[[ "$(tr -d '\r' <"$ws/DEFAULT.SET")" == '"SI",0,3,-1,-1,-1,-1,-1' ]] || {
  echo "DEFAULT.SET:"; cat "$ws/DEFAULT.SET"; exit 1; }
[[ ! -e "$ws/TEMP.PAR" ]] || { echo "TEMP.PAR written by SAVE"; exit 1; }
echo "entry to run: ok"
