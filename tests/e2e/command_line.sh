#!/usr/bin/env bash
# The command line of the real program: bad usage of each command is one line with the
# command's usage and exit status 2; every command has --help; a parameter file name gets ".PAR" only when it has no
# extension, for `run` and `plot` alike; a missing file is named once.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
e2e_scratch
out=$E2E_OUT

# Bad usage: one line says the problem, the next lines the command's own usage (the
# interactive program's words point to --help).
while IFS='|' read -r want args; do
  read -ra words <<<"$args"
  e2e_expect 2 "$want" "$bin" "${words[@]}"
  case ${words[0]} in
    -* | x) usage="Try 'vortanx --help' for more information." ;;
    *) usage=$("$bin" "${words[0]}" --help | sed '/^$/,$d') ;;
  esac
  [[ $(sed 1d "$out/stderr") == "$usage" ]] ||
    { echo "vortanx $args:"; cat "$out/stderr"; echo "(want the usage: $usage)"; exit 1; }
done <<'EOF'
vortanx run: no parameter file|run
vortanx run: --jobs needs a whole number from 1 to 1024, not '0'|run PDEFAULT --jobs 0
vortanx run: --jobs needs a whole number from 1 to 1024, not '2x'|run PDEFAULT --jobs=2x
vortanx run: --jobs needs a whole number from 1 to 1024, not '100000'|run PDEFAULT --jobs 100000
vortanx run: --print-interval takes 1, 5 or 10|run PDEFAULT --print-interval 3
vortanx run: unknown option '--fast'|run PDEFAULT --fast
vortanx run: --jobs needs a value|run PDEFAULT --jobs
vortanx export: --csv needs a value|export PDEFAULT --csv= --force
vortanx sweep: --shard needs a value|sweep PDEFAULT --vary VBank=4000 --shard=
vortanx plot: no run name|plot
vortanx plot: one run name only ('B' is a second)|plot A B
vortanx plot: --set takes 1, 2, 3, 4 or all|plot A --set 5
vortanx plot: --set takes 1, 2, 3, 4 or all|plot A --set=1-4
vortanx plot: --units takes SI, MKS or English|plot A --units metric
vortanx plot: unknown option '--bogus'|plot A --bogus
vortanx plot: --dir needs a value|plot A --dir
vortanx plot: --variable goes with --compare|plot A --variable DX
vortanx plot: --compare takes two or three run names: A,B or A,B,C|plot --compare A
vortanx init: no folder|init
vortanx init: one folder only ('b' is a second)|init a b
vortanx printout: no printer file|printout
vortanx report: no run name|report
vortanx report: unknown option '--bogus'|report PDEFAULT --bogus
vortanx report: one list of run names only (join them with commas: 'B' is a second)|report A B
vortanx report: --size takes WxH, each from 200 to 10000 (e.g. 1400x1000)|report A --size 10x10
vortanx sweep: no --vary PARAM=VALUES given|sweep PDEFAULT
vortanx sweep: --vary does not go with --merge|sweep --merge a.csv --vary VBank=1,2
vortanx solve: --target is given more than once|solve PDEFAULT --target deformation_mm=1 --target=points=3 --vary VBank=1:2
vortanx solve: --vary is given more than once|solve PDEFAULT --target deformation_mm=1 --vary VBank=1:2 --vary=CBank=1:2
vortanx solve: --write needs a value|solve PDEFAULT --target deformation_mm=1 --vary VBank=1:2 --write=
vortanx sensitivity: no --output COLUMN[,COLUMN...] given|sensitivity PDEFAULT
vortanx set: no --from BASE|set A
vortanx export: --units takes SI, MKS or English|export A --units=metric
vortanx: unknown option '--bogus'|--bogus
vortanx: --headless needs --script FILE|--headless --dir .
vortanx: unknown argument 'x'|x
EOF

# Every command's --help: its usage first, exit status 0; its options listed.
for cmd in init run plot printout report sweep solve sensitivity set export; do
  e2e_expect 0 "" "$bin" "$cmd" --help
  [[ $(head -1 "$out/stdout") == "usage: vortanx $cmd "* ]] && grep -q -- "-h, --help" "$out/stdout" ||
    { echo "vortanx $cmd --help:"; cat "$out/stdout"; exit 1; }
done

e2e_expect 0 "" "$bin" --help
grep -q "^       vortanx run NAME" "$out/stdout"
e2e_expect 0 "" "$bin" --dir "$ws" --version
grep -qx "vortanx 2.0.0" "$out/stdout"

# The name rule: NAME is NAME.PAR, a name with an extension is taken as it is.
cp "$ws/PDEFAULT.PAR" "$ws/COPY.BAK"
e2e_expect 1 "vortanx run: File not found: NOPE.PAR" "$bin" run NOPE --dir "$ws"
[[ $(wc -l <"$out/stderr") == 1 ]] || { cat "$out/stderr"; exit 1; }
e2e_expect 1 "vortanx run: File not found: COPY.BAK.PAR" "$bin" run COPY.BAK.PAR --dir "$ws"
e2e_expect 0 "" "$bin" run COPY.BAK --dir "$ws"
grep -q "^PDEFAULT      Default forming set-up" "$out/stdout"
e2e_expect 0 "" "$bin" plot COPY.BAK --dir "$ws" --set 2 --png "$out/copy"
[[ -s "$out/copy-2.png" ]] || { echo "no picture from COPY.BAK"; exit 1; }
e2e_expect 0 "" "$bin" plot PDEFAULT --dir "$ws" --set 1 --units MKS --png "$out/p"
grep -qx "wrote $out/p-1.png" "$out/stdout"
e2e_expect 1 "vortanx plot: the workspace folder $ws/none does not exist" "$bin" plot PDEFAULT --dir "$ws/none"
e2e_expect 1 "vortanx run: the workspace folder $ws/none does not exist" "$bin" run PDEFAULT --dir "$ws/none"
e2e_expect 1 "vortanx: the workspace folder $ws/none does not exist" "$bin" --dir "$ws/none"
# An empty word is no value (it is not taken for no option, nor is the next word taken in its
# place), for every option that takes one; a text such as --description may be empty.
for args in "export PDEFAULT --csv" "sweep PDEFAULT --vary VBank=4000 --shard" \
  "solve PDEFAULT --target points=100 --vary VBank=1000:9000 --tol" "run PDEFAULT --dir"; do
  read -ra words <<<"$args"
  e2e_expect 2 "vortanx ${words[0]}: ${words[-1]} needs a value" "$bin" "${words[@]}" "" --dir "$ws"
done
e2e_expect 2 "vortanx init: an empty word where a name or value belongs" "$bin" init ""
"$bin" set EMPTY --from PDEFAULT --description "" --dir "$ws" >/dev/null
[[ $(head -c 11 "$ws/EMPTY.PAR") == '"EMPTY","",' && ! -e "$ws/--force" && ! -e ./--force ]]

e2e_expect 2 "vortanx: cannot read script $out" "$bin" --headless --script "$out" --dir "$ws"
e2e_expect 2 "vortanx: cannot read script $out/none" "$bin" --headless --script "$out/none" --dir "$ws"

# The temporaries that writers killed in mid-write left (those of a process that has ended)
# are removed by the first command that reads the workspace's names: one that creates a file
# of a new name there. One that only replaces the files it has leaves them.
sh -c 'exit 0' & gone=$!
wait $gone
stale="$ws/.vortanx-$gone-abc123" mine="$ws/.vortanx-$$-abc123"
touch -d "2 minutes ago" "$stale" "$mine"
e2e_expect 0 "" "$bin" run PDEFAULT --dir "$ws"
[[ -e "$stale" && -e "$mine" ]] || { echo "run of a set with its files: temporaries wrong"; exit 1; }
e2e_expect 0 "" "$bin" sweep PDEFAULT --vary VBank=3000:4000:2 --csv NEW.CSV --dir "$ws"
[[ ! -e "$stale" && -e "$mine" ]] || { echo "sweep to a new CSV: temporaries wrong"; exit 1; }
rm -f "$ws/NEW.CSV"

# A run older than its parameter file is refused by plot, as by report; --force draws it with
# the note as its third plot text, and says so.
"$bin" run PDEFAULT --dir "$ws" >/dev/null
touch -d "@$(($(date +%s) + 5))" "$ws/PDEFAULT.PAR"
e2e_expect 1 "vortanx plot: PDEFAULT.PAR is newer than its run data file" \
  "$bin" plot PDEFAULT --set 1 --png "$out/stale" --dir "$ws"
[[ ! -e "$out/stale-1.png" ]]
"$bin" plot PDEFAULT --set 1 --png "$out/stale" --force --dir "$ws" >"$out/said"
[[ $(head -1 "$out/said") == "note: Run data older than PDEFAULT.PAR" && -s "$out/stale-1.png" ]] ||
  { cat "$out/said"; exit 1; }
