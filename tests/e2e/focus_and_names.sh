#!/usr/bin/env bash
# End to end in a real terminal: the terminal cursor stands on the focus push button; a
# save-as name the program cannot use is refused inside the entry form with the typed value
# kept; "File not found." names the file, and any key ends that alert.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin" --skip-title
ws=$E2E_WS

tabs() { local i; for ((i = 0; i < $1; i++)); do e2e_keys Tab; done; }
# Waits until the cursor stands at ROW COL.
wait_cursor() {
  local at=""
  for _ in $(seq 50); do
    at=$(e2e_cursor)
    [[ "$at" == "$1 $2" ]] && return 0
    sleep 0.1
  done
  echo "cursor at $at, not at $1 $2"
  e2e_screen
  return 1
}

e2e_start "$bin" --dir "$ws"
e2e_wait_for "Press any key"
e2e_keys Space
e2e_wait_for "Ctrl+X Exit"

# Program SetUp: Shift+Tab from the first button goes to "EXIT", whose text starts in row 24,
# column 52; Tab goes round to "YES" of the first group, then to "NO".
e2e_keys M-m
e2e_wait_for "Program SetUp"
e2e_type S
e2e_wait_for "PROGRAM SETUP"
e2e_keys BTab
wait_cursor 24 52
e2e_keys Escape
e2e_wait_for "Ctrl+X Exit"

# The entry form: the start voltage becomes 6000, the save-as name a/b; SAVE refuses it.
e2e_keys M-m
e2e_wait_for "Parameter File"
e2e_type P
e2e_wait_for "Type Template FileName, Press ENTER"
tabs 2
e2e_keys BSpace BSpace BSpace BSpace BSpace
e2e_type 6000
tabs 22
e2e_type a/b
e2e_wait_for "Save as File Name a/b"
e2e_keys Tab Tab
# The cursor is on "SAVE" (row 23, column 8), then Enter saves.
wait_cursor 23 8
e2e_keys Enter
e2e_wait_for "Bad filename or number."
e2e_keys Enter
e2e_wait_gone "Bad filename or number."
e2e_wait_for "PARAMETER FILE"
e2e_wait_for "6000     volts"
# The cursor is back in the save-as name (row 20, from column 22).
at=$(e2e_cursor)
[[ "$at" == 20\ 2[2-9] ]] || { echo "cursor at $at, not in the save-as name"; e2e_screen; exit 1; }
# Escape with a changed value asks first; Yes (Tab, Enter) throws the changes away.
e2e_keys Escape
e2e_wait_for "Discard the changes?"
e2e_keys Tab Enter
e2e_wait_for "Ctrl+X Exit"

# Run Program with a misspelt name: the alert names the file, and a letter ends it.
e2e_keys M-m
e2e_wait_for "Run Program"
e2e_type R
e2e_wait_for "PROGRAM RUN"
e2e_keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
e2e_type NOSUCH
e2e_keys Enter Enter
e2e_wait_for "File not found."
e2e_wait_for "  NOSUCH.PAR"
e2e_type q
e2e_wait_gone "File not found."
e2e_wait_for "Ctrl+X Exit"
e2e_keys C-x
e2e_wait_exit 0
e2e_check_restored
[[ ! -e "$ws/a" ]] || { echo "a folder a was made"; ls "$ws"; exit 1; }
