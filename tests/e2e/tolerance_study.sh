#!/usr/bin/env bash
# Tolerance studies with the real program: the docs' worked example writes its CSV and chart;
# the same seed gives the same CSV for any --jobs and for merged shards; bad usage is one line with the usage and exit status 2, a
# missing set one line and exit status 1; Ctrl+C stops a study with status 130 and no file.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
e2e_scratch
out=$E2E_OUT
mkdir "$out/bin"
ln -s "$(realpath "$bin")" "$out/bin/vortanx"
export PATH="$out/bin:$PATH"

# The worked example of docs/studies.md (whose printed summary the docs test compares): its
# CSV and chart.
"$bin" tolerance PDEFAULT --vary VBank=normal:5000:1% --vary CBank=normal:100:5% \
  --vary Thickness=normal:.001:3% --vary Strength=normal:2e8:8% --samples 10000 \
  --target 'deformation_mm>=3' --csv TOL.CSV --chart tolerance.png --dir "$ws" >/dev/null
[[ $(wc -l <"$ws/TOL.CSV") == 10001 ]]
[[ $(head -c 4 "$ws/tolerance.png" | od -An -c | tr -d ' ') == '211PNG' ]]

study=(tolerance PDEFAULT --vary Strength=uniform:2e8:10% --vary TubeLength=triangular:.05:2%
       --samples 90 --seed 3 --dir "$ws")
"$bin" "${study[@]}" --jobs 1 --csv ONE.CSV >/dev/null
"$bin" "${study[@]}" --jobs 5 --csv MANY.CSV >/dev/null
cmp "$ws/ONE.CSV" "$ws/MANY.CSV"
for k in 1 2 3; do "$bin" "${study[@]}" --jobs 2 --shard "$k/3" >"$out/shard$k.csv"; done
[[ $(head -1 "$out/shard2.csv") == "# vortanx tolerance shard 2/3 of 90 rows, tolerance "* ]]
"$bin" tolerance --merge "$out/shard3.csv" "$out/shard1.csv" "$out/shard2.csv" --csv MERGED.CSV \
  --target 'deformation_mm=between:3:4' --dir "$ws" >"$out/merged"
cmp "$ws/ONE.CSV" "$ws/MERGED.CSV"
grep -q '^target deformation_mm=between:3:4: [0-9]* of 90 samples meet it' "$out/merged" ||
  { echo "merge summary:"; cat "$out/merged"; exit 1; }
"$bin" tolerance --merge "$out/shard3.csv" "$out/shard1.csv" "$out/shard2.csv" --json \
  --target 'deformation_mm>=3.5' --csv J.CSV --dir "$ws" >"$out/json" 2>"$out/json-err"
python3 -c 'import json, sys; s = json.load(open(sys.argv[1]))
assert s["samples"] == 90 and s["target"]["text"] == "deformation_mm>=3.5", s
assert s["columns"]["deformation_mm"]["p5"] <= s["columns"]["deformation_mm"]["p95"], s' "$out/json"
grep -qx "vortanx tolerance: wrote $ws/J.CSV" "$out/json-err"
e2e_expect 2 "vortanx tolerance: --seed does not go with --merge" \
  "$bin" tolerance --merge "$out/shard3.csv" --seed 3 --dir "$ws"
e2e_expect 1 "vortanx tolerance: 30 of 90 rows missing" \
  "$bin" tolerance --merge "$out/shard3.csv" "$out/shard1.csv" --dir "$ws"

e2e_expect 2 "vortanx tolerance: the SD must be above 0 in --vary VBank=normal:5000:0" \
  "$bin" tolerance PDEFAULT --vary VBank=normal:5000:0 --samples 10 --dir "$ws"
grep -q '^usage: vortanx tolerance NAME' "$out/stderr"
e2e_expect 2 "vortanx tolerance: --samples needs a whole number from 1 to 1000000, not '0'" \
  "$bin" tolerance PDEFAULT --vary VBank=normal:5000:50 --samples 0 --dir "$ws"
# A seed is any whole number up to 2^64-1, read in decimal.
"$bin" tolerance PDEFAULT --vary VBank=normal:5000:1% --samples 2 --seed 18446744073709551615 \
  --dir "$ws" >"$out/max-seed"
grep -qx "PDEFAULT: 2 samples, seed 18446744073709551615" "$out/max-seed"
"$bin" tolerance PDEFAULT --vary VBank=normal:5000:1% --samples 02 --seed 010 --dir "$ws" >"$out/zeros"
grep -qx "PDEFAULT: 2 samples, seed 10" "$out/zeros"  # decimal, whatever zeros lead
e2e_expect 2 "vortanx tolerance: --seed needs a whole number, not '18446744073709551616'" \
  "$bin" tolerance PDEFAULT --vary VBank=normal:5000:1% --samples 2 --seed 18446744073709551616 --dir "$ws"
e2e_expect 2 "vortanx tolerance: unknown parameter 'Volts'" \
  "$bin" tolerance PDEFAULT --vary Volts=normal:5000:50 --samples 10 --dir "$ws"
e2e_expect 1 "vortanx tolerance: " \
  "$bin" tolerance NOPE --vary VBank=normal:5000:50 --samples 10 --dir "$ws"
[[ $(wc -l <"$out/stderr") == 1 ]]
"$bin" tolerance --help | grep -q -- '--samples N'

# In a terminal the study shows its progress; Ctrl+C stops it with status 130 and no file.
e2e_start "$bin" tolerance PDEFAULT --vary VBank=normal:5000:50 --samples 1000000 --jobs 2 \
  --csv BIG.CSV --dir "$ws"
e2e_wait_for " rows, " 20
e2e_signal INT
e2e_wait_exit 130 20
e2e_wait_for "vortanx tolerance: interrupted, no file written" 5
if [[ -e "$ws/BIG.CSV" ]] || compgen -G "$ws/.vortanx-*" >/dev/null; then
  echo "a file was left behind:"; ls -la "$ws"; exit 1
fi
echo ok
