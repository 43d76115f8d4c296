#!/usr/bin/env bash
# The coupled model from the command line: a run prints its energy ledger and writes the six
# run data files and the bulge profile; a set's material card brings its forming limit, and a
# run past it ends "tube splits"; a coupled sweep's CSV names the model and ends with the
# largest hoop strain, and its shards merge; a tolerance study counts a strain target; the
# model's options without --model coupled, or with bad values, are usage errors.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
e2e_scratch
out=$E2E_OUT

"$bin" run PDEFAULT --model coupled --dir "$ws" >"$out/run.txt"
grep -q "Model: coupled circuit-tube, 20 segments x 4 layers" "$out/run.txt"
grep -q "Winding inductance from the coil's geometry = 2.3" "$out/run.txt"
grep -q "END OF TIME SPAN AT 100 us" "$out/run.txt"
for share in "bank energy" "left in the bank" "magnetic" "resistive, coil circuit" \
  "resistive, tube" "kinetic" "plastic" "sum of the six"; do
  grep -q "^   $share " "$out/run.txt" || { echo "no ledger line '$share'"; cat "$out/run.txt"; exit 1; }
done
for ext in DVT DIC DPR DVL DDX DLX RUN PRF; do [[ -f "$ws/PDEFAULT.$ext" ]]; done
[[ $(grep -vc '^#' "$ws/PDEFAULT.PRF") == 21 ]]  # the header and 20 segments
grep -q '^z_mm,growth_mm$' "$ws/PDEFAULT.PRF"
# The run's files are the six of every run: `export` reads them back.
"$bin" export PDEFAULT --dir "$ws" --csv "$out/run.csv" >/dev/null 2>&1
[[ $(wc -l <"$out/run.csv") -gt 200 ]]

# A card's limit ends the run where a segment's hoop strain reaches it.
"$bin" set HOT --from PDEFAULT VBank=20000 --dir "$ws" >/dev/null
printf 'material=AA6061-O\nstrain_limit=0.3\n' >"$ws/HOT.MAT"
"$bin" run HOT --model coupled --dir "$ws" >"$out/hot.txt"
grep -q "TUBE SPLITS: the tube splits at .* us in segment z = .* mm: hoop strain .3 above the limit .3 of AA6061-O" \
  "$out/hot.txt" || { cat "$out/hot.txt"; exit 1; }
# --strain-limit goes before the card's.
"$bin" run HOT --model coupled --strain-limit 0.5 --dir "$ws" | grep -q "limit .5$"
# The quasi-static model ignores the card.
"$bin" run HOT --dir "$ws" >"$out/hot-qs.txt"
if grep -q "TUBE SPLITS" "$out/hot-qs.txt"; then echo "the quasi-static run split"; exit 1; fi

sweep=(sweep PDEFAULT --vary VBank=4000,5000,6000 --model coupled --dir "$ws")
"$bin" "${sweep[@]}" >"$out/all.csv"
[[ $(head -1 "$out/all.csv") == row,VBank,ending,*,init_factor,model,strain_max ]]
[[ $(sed -n 3p "$out/all.csv") == 2,5000,end-of-span,*,coupled,0.18* ]] || { cat "$out/all.csv"; exit 1; }
for k in 1 2; do "$bin" "${sweep[@]}" --shard "$k/2" >"$out/shard$k.csv"; done
"$bin" sweep --merge "$out/shard2.csv" "$out/shard1.csv" | cmp - "$out/all.csv"

# A tolerance study around the voltage where the card's limit is reached counts the samples
# that do not split.
"$bin" set AL --from PDEFAULT --material AA6061-O --dir "$ws" >/dev/null
"$bin" tolerance AL --vary VBank=uniform:5000:6600 --samples 8 --model coupled \
  --target 'strain_max<=0.2229' --csv "$out/tol.csv" --dir "$ws" >"$out/tol.txt" 2>/dev/null
splits=$(grep -c ',splits,' "$out/tol.csv" || true)
spans=$(grep -c ',end-of-span,' "$out/tol.csv" || true)
((splits > 0 && spans > 0)) || { echo "splits $splits, spans $spans"; cat "$out/tol.csv"; exit 1; }
grep -q "target strain_max<=0.2229: $spans of 8 samples meet it" "$out/tol.txt" ||
  { cat "$out/tol.txt"; exit 1; }

for bad in "--segments 4" "--crowbar" "--strain-limit 0.2" "--model coupled --layers 0" \
  "--model coupled --strain-limit -1" "--model finite-element"; do
  status=0
  # shellcheck disable=SC2086
  "$bin" run PDEFAULT $bad --dir "$ws" >/dev/null 2>"$out/err" || status=$?
  [[ $status == 2 && $(wc -l <"$out/err") -ge 1 ]] || { echo "'$bad': status $status"; cat "$out/err"; exit 1; }
done
grep -q "needs --model coupled" <("$bin" run PDEFAULT --segments 4 --dir "$ws" 2>&1 || true)
echo ok
