#!/usr/bin/env bash
# The one rule for outputs named on the command line: a plain name is a file of the workspace,
# a path is taken as it is, the case typed is kept; no output replaces a file of the program's
# own (refused, exit status 1, the file left whole); an output that cannot be created is
# refused before any run; a command's outputs are written all or none; plot checks every file
# of the run before it writes a picture.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
e2e_scratch
out=$E2E_OUT
"$bin" run PDEFAULT --dir "$ws" >/dev/null
"$bin" sweep PDEFAULT --vary VBank=3000,4000 --shard 1/1 --dir "$ws" >"$out/shard.csv"
sums() { (cd "$ws" && md5sum -- *.PAR *.SET PNAMDFLT PDEFAULT.D* PDEFAULT.RUN); }
before=$(sums)

# The program's own files, in any case and as a plain name or a path into the workspace.
while IFS='|' read -r args; do
  read -ra words <<<"$args"
  e2e_expect 1 "vortanx " "$bin" "${words[@]}" --dir "$ws"
  grep -q "would replace a file of the program's own in the workspace" "$out/stderr" ||
    { echo "vortanx $args:"; cat "$out/stderr"; exit 1; }
  [[ ! -s "$out/stdout" && "$(sums)" == "$before" ]] || { echo "vortanx $args changed files"; exit 1; }
done <<LIST
sweep PDEFAULT --vary VBank=3000,4000 --csv PDEFAULT.PAR
sweep PDEFAULT --vary VBank=3000,4000 --csv pdefault.par
sweep --merge $out/shard.csv --csv PNAMDFLT
sweep PDEFAULT --vary VBank=3000,4000 --csv=$ws/StartUp.set
export PDEFAULT --csv PDEFAULT.PAR
export PDEFAULT --csv PDEFAULT.dvl
export PDEFAULT --csv pdefault.run
sensitivity PDEFAULT --output points --csv DEFAULT.SET
sensitivity PDEFAULT --output points --chart RUNCOMP.SET.png --csv RUNCOMP.SET
LIST

# A DOS device name is no file name, for every command.
e2e_expect 2 "vortanx report: --out 'CON.png': not a name a file may have" "$bin" report PDEFAULT --out CON.png --dir "$ws"
e2e_expect 2 "vortanx export: --csv 'lpt1.csv': not a name a file may have" "$bin" export PDEFAULT --csv lpt1.csv --dir "$ws"

# A plain name is in the workspace, a path where it says; the case typed is kept, and a file
# whose name differs only in case is not replaced.
echo mine >"$ws/sh2.csv"
(cd "$out" && "$bin" export PDEFAULT --csv SH2.CSV --dir "$ws" >"$out/said")
[[ $(cat "$out/said") == "wrote $ws/SH2.CSV" && $(cat "$ws/sh2.csv") == mine && -s "$ws/SH2.CSV" ]]
sh -c 'exit 0' &
gone=$!
wait $gone
touch -d "2 minutes ago" "$out/.vortanx-$gone-abc123" "$out/.vortanx-$$-abc123"
"$bin" export PDEFAULT --csv "$out/x.csv" --dir "$ws" >"$out/said"
[[ $(cat "$out/said") == "wrote $out/x.csv" && -s "$out/x.csv" ]]
# The folder of an output loses the temporaries of writers that ended, and keeps a live one's.
[[ ! -e "$out/.vortanx-$gone-abc123" && -e "$out/.vortanx-$$-abc123" ]] || { ls -a "$out"; exit 1; }
"$bin" plot PDEFAULT --set 1 --png pic --dir "$ws" >"$out/said"
[[ $(cat "$out/said") == "wrote $ws/pic-1.png" && -s "$ws/pic-1.png" ]]

# Refused before the first run: a missing folder, a folder in the file's place.
mkdir "$ws/FOLDER.CSV"
for csv in "$out/none/x.csv" FOLDER.CSV; do
  e2e_expect 1 "vortanx sweep: --csv $csv: " "$bin" sweep PDEFAULT --vary VBank=1000:9000:200 --csv "$csv" --dir "$ws"
done

# Two outputs of one command that name one file (as typed, with ./ or through a link) are a
# usage error naming both, before any run.
ln -s SAME.PNG "$ws/same-link.png"
while IFS='|' read -r args; do
  read -ra words <<<"$args"
  e2e_expect 2 "vortanx ${words[0]}: --csv " "$bin" "${words[@]}" --dir "$ws"
  grep -q "name the same file" "$out/stderr" || { cat "$out/stderr"; exit 1; }
  [[ ! -e "$ws/SAME.PNG" && ! -e "$ws/same.png" ]] || { echo "vortanx $args wrote"; exit 1; }
done <<LIST
tolerance PDEFAULT --vary VBank=normal:5000:50 --samples 4 --chart same.png --csv $ws/./same.png
sensitivity PDEFAULT --output points --csv same-link.png --chart SAME.PNG
LIST

# All or none: a chart that cannot be written gives the CSV its old text back.
echo old >"$ws/SE.CSV"
status=0
(trap '' XFSZ && ulimit -f 20 && exec "$bin" sensitivity PDEFAULT --output points --csv SE.CSV \
  --chart T.png --dir "$ws") >/dev/null 2>"$out/err" || status=$?
[[ $status == 1 && $(cat "$ws/SE.CSV") == old && ! -e "$ws/T.png" ]] ||
  { echo "sensitivity outputs not all or none: status $status"; cat "$out/err"; exit 1; }
[[ $(cat "$out/err") == "vortanx sensitivity: Cannot write T.png: File too large" ]] || { cat "$out/err"; exit 1; }

# plot checks every file of the run first: a damaged .DVL leaves no picture and no printout.
head -c 100 "$ws/PDEFAULT.DVL" >"$ws/CUT.DVL"
for ext in DVT DIC DPR DDX DLX; do cp "$ws/PDEFAULT.$ext" "$ws/CUT.$ext"; done
sed 's/"PDEFAULT"/"CUT"/' "$ws/PDEFAULT.PAR" >"$ws/CUT.PAR"
e2e_expect 1 "vortanx plot: CUT.DVL" "$bin" plot CUT --printer --png cut --dir "$ws"
[[ ! -e "$ws/cut-1.png" && ! -e "$ws/LPT1.PRN" ]] || { echo "plot wrote before it checked"; ls "$ws"; exit 1; }
# A parameter file that cannot be read is named.
printf '"CUT","x",1' >"$ws/CUT.PAR"
e2e_expect 1 "vortanx plot: CUT.PAR: " "$bin" plot CUT --dir "$ws"
e2e_expect 1 "vortanx report: CUT.PAR: " "$bin" report CUT --dir "$ws"
echo ok
