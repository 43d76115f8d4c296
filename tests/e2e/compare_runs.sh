#!/usr/bin/env bash
# Comparing runs with the real program: two stored runs (the default set and a copy of half
# its span) compared on deformation from the main menu, headless — "Compare Different Runs",
# the COMPARISON PLOTS dialog, GOTO PLOT, the comparison text dialog, the screen, X and back
# at the main menu — and `vortanx plot --compare` drawing the very same picture. Then the
# command line's refusals: bad usage (status 2) and missing or damaged files (status 1, no
# picture).
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin" --skip-title
ws=$E2E_WS
e2e_scratch
out=$E2E_OUT

sed 's/"PDEFAULT","Default forming set-up"/"HALF","Half the span"/; s/,\.5,100,/,.5,50,/' \
  "$ws/PDEFAULT.PAR" >"$ws/HALF.PAR"
"$bin" run PDEFAULT HALF --dir "$ws" >/dev/null

# The main menu, PLOT DATA, "Compare Different Runs"; HALF as the second name; GOTO PLOT.
cat >"$out/script" <<'SCRIPT'
Space
snap main
Alt+P
type c
snap dialog
Enter
type HALF
click 20 20
wait 3
snap texts
Enter
wait 1
snap compare
type s
wait 1
type x
snap back
Ctrl+X
SCRIPT
(cd "$out" && "$bin" --headless --script "$out/script" --dir "$ws") || {
  echo "the session ended with status $?"; exit 1; }

has() {  # has SNAP TEXT: the snapshot shows the text
  grep -qF -- "$2" "$out/$1.txt" || { echo "$1 lacks '$2':"; cat "$out/$1.txt"; exit 1; }
}
has dialog "COMPARISON PLOTS"
has dialog "Type FileName1 <ENTER>PDEFAULT"
has texts "TEXT FOR PLOT"
has texts "PLOT FOR COMPARISON OF DEFORMATION"
has compare "PLOT FOR COMPARISON OF DEFORMATION"
has compare "PDEFAULT"
has compare "HALF"
has compare "Half the span"
has compare "Legend"
has back "MAIN MENU"
[[ "$(tr -d '\r' <"$ws/RUNCOMP.SET")" == \
   '"PDEFAULT",.5,100,"Default forming set-up","HALF",.5,50,"Half the span","DUMMY.PAR",100,100,"",5' ]] || {
  echo "RUNCOMP.SET:"; cat "$ws/RUNCOMP.SET"; exit 1; }

# The command line draws the screen the program showed (saved with S as COMPARE.PNG).
"$bin" plot --compare PDEFAULT,HALF --dir "$ws" --png "$out/cli" >"$out/stdout"
[[ "$(cat "$out/stdout")" == "wrote $out/cli.png" ]] || { cat "$out/stdout"; exit 1; }
cmp "$ws/COMPARE.PNG" "$out/cli.png" || { echo "the pictures differ"; exit 1; }
"$bin" plot --compare PDEFAULT,HALF,PDEFAULT --variable VT --units English --dir "$ws" >/dev/null
[[ -s "$ws/COMPARE.png" ]] || { echo "no COMPARE.png in the workspace"; ls "$ws"; exit 1; }

e2e_expect 2 "vortanx plot: --compare takes two or three run names" "$bin" plot --compare PDEFAULT
e2e_expect 2 "vortanx plot: --compare takes two or three run names" "$bin" plot --compare A,B,C,D
e2e_expect 2 "vortanx plot: --compare takes two or three run names" "$bin" plot --compare A,,B
e2e_expect 2 "vortanx plot: --variable takes VT, IC, PR, VL, DX or LX" "$bin" plot --compare A,B --variable dx
e2e_expect 2 "vortanx plot: --units takes SI, MKS or English" "$bin" plot --compare A,B --units metric
e2e_expect 2 "vortanx plot: --set does not go with --compare" "$bin" plot --compare A,B --set 1
e2e_expect 2 "vortanx plot: --printer does not go with --compare" "$bin" plot --compare A,B --printer
e2e_expect 2 "vortanx plot: --compare takes the run names" "$bin" plot X --compare A,B
e2e_expect 2 "vortanx plot: --variable goes with --compare" "$bin" plot PDEFAULT --variable VT

rm -f "$out/bad.png"
e2e_expect 1 "vortanx plot: File not found: NOPE.PAR" "$bin" plot --compare PDEFAULT,NOPE --dir "$ws" \
  --png "$out/bad"
cp "$ws/HALF.PAR" "$ws/NODATA.PAR"
e2e_expect 1 "vortanx plot: File not found: NODATA.DDX" "$bin" plot --compare PDEFAULT,NODATA --dir "$ws" \
  --png "$out/bad"
printf '1\r\n2\r\nx\r\n4\r\n5\r\n6\r\n' >"$ws/NODATA.DDX"
e2e_expect 1 "vortanx plot: NODATA.DDX: line 3" "$bin" plot --compare PDEFAULT,NODATA --dir "$ws" \
  --png "$out/bad"
[[ ! -e "$out/bad.png" ]] || { echo "a picture was written after a failure"; exit 1; }
echo "compare runs: ok"
