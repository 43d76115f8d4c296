#!/usr/bin/env bash
# Design studies with the real program: the sweep of the shipped set over voltage and
# capacitance gives its 33 rows, the same with one job or many and with its shards merged; a
# bad VALUES is one line with the usage and exit status 2; a new set made from the shipped one runs, plots and
# exports.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
e2e_scratch
out=$E2E_OUT

sweep=(sweep PDEFAULT --vary VBank=3000:8000:11 --vary CBank=50,100,200 --auto-start --dir "$ws")
"$bin" "${sweep[@]}" >"$out/all.csv"
[[ $(wc -l <"$out/all.csv") == 34 ]] || { echo "not 33 rows:"; cat "$out/all.csv"; exit 1; }
[[ $(head -1 "$out/all.csv") == row,VBank,CBank,ending,message,points,* ]]
[[ $(sed -n 2p "$out/all.csv") == 1,3000,50,* ]]
"$bin" "${sweep[@]}" --jobs 1 | cmp - "$out/all.csv"
for k in 1 2 3; do "$bin" "${sweep[@]}" --jobs 2 --shard "$k/3" >"$out/shard$k.csv"; done
"$bin" sweep --merge "$out/shard2.csv" "$out/shard3.csv" "$out/shard1.csv" | cmp - "$out/all.csv"
status=0
"$bin" sweep --merge "$out/shard2.csv" "$out/shard3.csv" 2>"$out/err" >/dev/null || status=$?
[[ $status == 1 && $(cat "$out/err") == "vortanx sweep: 11 of 33 rows missing ("* ]] ||
  { echo "merge of two shards: status $status"; cat "$out/err"; exit 1; }

status=0
"$bin" sweep PDEFAULT --vary VBank=1:2 --dir "$ws" 2>"$out/err" || status=$?
[[ $status == 2 && $(head -1 "$out/err") == *"malformed VALUES"* &&
  $(sed -n 2p "$out/err") == "usage: vortanx sweep "* ]] ||
  { echo "bad VALUES: status $status"; cat "$out/err"; exit 1; }

"$bin" set V6 --from PDEFAULT VBank=6000 --dir "$ws" >/dev/null
"$bin" run V6 --dir "$ws" >/dev/null
"$bin" plot V6 --dir "$ws" --set 1 >/dev/null
[[ -s "$ws/V6-1.png" ]]
[[ $("$bin" export V6 --dir "$ws" --csv V6.CSV) == "wrote $ws/V6.CSV" ]]
[[ $(head -1 "$ws/V6.CSV") == time_us,voltage_kV,current_kA,pressure_MPa,* ]]
points=$(tail -n 5 "$ws/V6.DDX" | head -n 1 | tr -d '\r')  # the trailer's count
[[ $(wc -l <"$ws/V6.CSV") == $((points + 1)) ]] || { echo "export rows"; exit 1; }
echo ok
