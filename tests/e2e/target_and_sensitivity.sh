#!/usr/bin/env bash
# Design to a target and sensitivity with the real program: the bank voltage for 2 mm on the
# shipped set is found, written as a new set and that set's own run gives 2 mm within the
# tolerance; an unreachable target is one line and exit status 1; the sensitivity study lists
# its rows by the size of the elasticity and writes its CSV and tornado chart.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
e2e_scratch
out=$E2E_OUT

"$bin" solve PDEFAULT --target deformation_mm=2 --vary VBank=1000:20000 --auto-start \
  --write V2MM --dir "$ws" >"$out/solve"
grep -q '^VBank=[0-9.]* gives deformation_mm=[0-9.]* (target 2 within 0.5 %) after [0-9]* runs$' \
  "$out/solve" || { echo "solve:"; cat "$out/solve"; exit 1; }
grep -qx 'wrote V2MM.PAR' "$out/solve"
# The written set, run on its own (a one-value sweep is a plain run of it), gives 2 mm.
"$bin" sweep V2MM --vary CBank=100 --dir "$ws" >"$out/v2mm.csv"
awk -F, 'NR == 2 { d = $7; exit !(d >= 1.99 && d <= 2.01) }' "$out/v2mm.csv" ||
  { echo "the written set:"; cat "$out/v2mm.csv"; exit 1; }

status=0
"$bin" solve PDEFAULT --target deformation_mm=2 --vary VBank=1000:20000 --write V2MM \
  --dir "$ws" >/dev/null 2>"$out/err" || status=$?
[[ $status == 1 && $(cat "$out/err") == "vortanx solve: V2MM.PAR exists (--force replaces it)" ]] ||
  { echo "overwrite: status $status"; cat "$out/err"; exit 1; }
status=0
"$bin" solve PDEFAULT --target deformation_mm=500 --vary VBank=1000:20000 --auto-start \
  --dir "$ws" >/dev/null 2>"$out/err" || status=$?
[[ $status == 1 && $(wc -l <"$out/err") == 1 && $(cat "$out/err") == *"no bracket"* ]] ||
  { echo "no bracket: status $status"; cat "$out/err"; exit 1; }
status=0
"$bin" solve PDEFAULT --target deformation_mm=2 --vary VBank=1000 --dir "$ws" 2>"$out/err" ||
  status=$?
[[ $status == 2 && $(head -1 "$out/err") == *"PARAM=LOW:HIGH"* ]] ||
  { echo "bad --vary: status $status"; cat "$out/err"; exit 1; }

"$bin" sensitivity PDEFAULT --output deformation_mm,current_peak_kA --csv SENS.CSV \
  --chart sens.png --dir "$ws" >"$out/sens"
[[ $(head -1 "$ws/SENS.CSV") == value,base,low,high,low_ending,high_ending,deformation_mm_elasticity,* ]]
[[ $(wc -l <"$ws/SENS.CSV") == 19 ]]
# Sorted by the magnitude of the first column's elasticity; rows without one last.
awk -F, 'NR > 1 { e = $7; if (e == "") { none = 1; next } if (none) exit 1;
  m = e < 0 ? -e : e; if (NR > 2 && m > last) exit 1; last = m }' "$ws/SENS.CSV" ||
  { echo "row order:"; cat "$ws/SENS.CSV"; exit 1; }
[[ $(head -c 4 "$ws/sens.png" | od -An -c | tr -d ' ') == '211PNG' ]]
grep -q "^value .*elasticity  *low  *high  *elasticity" "$out/sens"
