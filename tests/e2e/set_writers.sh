#!/usr/bin/env bash
# Writers of one set name, as real processes: while another process holds the set's lock, a run
# waits for it (and says so after a second) or, with --no-wait, fails at once with one line; a
# reader that meets the set in mid-write reads it again once the writer is done; four runs of
# different parameter files under one set name leave a set that reads back whole.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
e2e_scratch
out=$E2E_OUT
command -v flock >/dev/null || { echo "flock is not installed (util-linux)"; exit 1; }
# Four parameter files, one set name: MIX.PAR and A to C.PAR, each with its own VBank.
for name in MIX A B C; do
  volts=$((3000 + ${#name} * 100 + $(printf '%d' "'$name") % 7 * 250))
  sed -e "s/^\"PDEFAULT\"/\"MIX\"/" -e "s/,5000,/,$volts,/" "$ws/PDEFAULT.PAR" >"$ws/$name.PAR"
done
"$bin" run MIX --dir "$ws" >/dev/null
lock="$ws/.vortanx.lock.MIX"
[[ -f "$lock" ]] || { echo "no lock file"; ls -a "$ws"; exit 1; }

# The lock held by another process: --no-wait fails at once, and the set is as it was.
before=$(cd "$ws" && md5sum MIX.*)
exec {held}>"$lock"
flock "$held"
e2e_expect 1 "vortanx run: A.PAR: another writer is writing set MIX; try again when it is done" \
  "$bin" run A --no-wait --dir "$ws"
[[ $(wc -l <"$out/stderr") == 1 && $(cd "$ws" && md5sum MIX.*) == "$before" ]] || { cat "$out/stderr"; exit 1; }

# Without --no-wait the run waits, says so, and writes once the lock is let go.
"$bin" run B --dir "$ws" >"$out/b.out" 2>"$out/b.err" &
writer=$!
e2e_poll 5 grep -q "waiting for another writer of set MIX" "$out/b.err"
grep -qx "vortanx run: waiting for another writer of set MIX" "$out/b.err" || { cat "$out/b.err"; exit 1; }
[[ $(cd "$ws" && md5sum MIX.*) == "$before" ]] || { echo "B wrote under the lock"; exit 1; }
flock -u "$held"
wait "$writer"
[[ $(cd "$ws" && md5sum MIX.*) != "$before" ]]
"$bin" export B --csv "$out/b.csv" --dir "$ws" >/dev/null

# A reader that meets files of two runs while a writer holds the lock reads them again when
# the writer is done: here the "writer" swaps a file of another run in and back.
cp "$ws/MIX.DVT" "$out/mix.dvt"
"$bin" run PDEFAULT --dir "$ws" >/dev/null
flock "$held"
cp "$ws/PDEFAULT.DVT" "$ws/MIX.DVT"
"$bin" export B --csv "$out/again.csv" --dir "$ws" >"$out/reader.out" 2>&1 &
reader=$!
sleep 0.5
cp "$out/mix.dvt" "$ws/MIX.DVT"
flock -u "$held"
wait "$reader" || { cat "$out/reader.out"; exit 1; }
cmp "$out/again.csv" "$out/b.csv"
exec {held}>&-

# Four writers at once, a few rounds: every run ends well and the set reads back whole.
for round in 1 2 3 4 5; do
  pids=()
  for name in MIX A B C; do
    "$bin" run "$name" --dir "$ws" >/dev/null 2>"$out/$name.err" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  # (--force: the set is of whichever parameter file ran last)
  "$bin" export MIX --force --csv "$out/round.csv" --dir "$ws" >/dev/null 2>&1
done

# The set's files are of the parameter file that ran last: plot, export and report of another
# parameter file of the set name refuse them as not its run; --force draws them with a note.
"$bin" run A --dir "$ws" >/dev/null
"$bin" plot A --set 1 --png "$out/a" --dir "$ws" >/dev/null
e2e_expect 1 "vortanx plot: MIX.PAR: the run data of set MIX are of another parameter file" \
  "$bin" plot MIX --set 1 --png "$out/mix" --dir "$ws"
e2e_expect 1 "vortanx export: MIX.PAR: the run data of set MIX are of another parameter file" \
  "$bin" export MIX --dir "$ws"
[[ ! -e "$out/mix-1.png" ]]
"$bin" plot MIX --set 1 --png "$out/mix" --force --dir "$ws" >"$out/said"
[[ $(head -1 "$out/said") == "note: Run data not of MIX.PAR" ]] || { cat "$out/said"; exit 1; }
