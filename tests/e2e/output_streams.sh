#!/usr/bin/env bash
# Outputs that are not plain files: a FIFO read by another process and a character device are
# written into as streams (never renamed over or removed, a failed write is a failure); a
# symbolic link is followed and the file it leads to replaced in its own folder, the link kept.
# The devices are made with mknod in the scratch folder; nothing outside it is touched.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
e2e_scratch
out=$E2E_OUT
"$bin" run PDEFAULT --dir "$ws" >/dev/null
"$bin" export PDEFAULT --csv "$out/expected.csv" --dir "$ws" >/dev/null

# A FIFO: what the command writes to standard output without --csv reaches its reader whole,
# and the FIFO is still a FIFO afterwards; the same for a sweep, which streams its rows.
mkfifo "$out/pipe"
for command in "export PDEFAULT" "sweep PDEFAULT --vary VBank=4000,5000 --jobs 2"; do
  read -ra words <<<"$command"
  "$bin" "${words[@]}" --dir "$ws" >"$out/expected"
  cat "$out/pipe" >"$out/read" &
  reader=$!
  "$bin" "${words[@]}" --csv "$out/pipe" --dir "$ws" >"$out/said"
  wait "$reader"
  [[ -p "$out/pipe" && $(cat "$out/said") == "wrote $out/pipe" ]] || { echo "$command: the FIFO was replaced"; exit 1; }
  cmp "$out/read" "$out/expected"
done

# Character devices made here: the null device takes the output and stays a device; the full
# device refuses it, which is a failure naming the file, and leaves no temporary behind.
if mknod "$out/null" c 1 3 2>/dev/null && mknod "$out/full" c 1 7 2>/dev/null; then
  for command in "export PDEFAULT --csv" "sensitivity PDEFAULT --output points --csv" \
    "sweep PDEFAULT --vary VBank=4000,5000 --csv"; do
    read -ra words <<<"$command"
    "$bin" "${words[@]}" "$out/null" --dir "$ws" >/dev/null
    [[ -c "$out/null" ]] || { echo "$command: the device was replaced"; exit 1; }
    e2e_expect 1 "vortanx ${words[0]}: Cannot write full: Disk full" "$bin" "${words[@]}" "$out/full" --dir "$ws"
    [[ -c "$out/full" ]] || { echo "$command: the device was replaced"; exit 1; }
  done
  # A link to a device is written through as well.
  ln -s "$out/null" "$ws/NULL-LINK.CSV"
  "$bin" export PDEFAULT --csv NULL-LINK.CSV --dir "$ws" >/dev/null
  [[ -L "$ws/NULL-LINK.CSV" && -c "$out/null" ]]
  [[ -z $(find "$out" "$ws" -name '.vortanx-*') ]] || { echo "temporaries left"; exit 1; }
else
  echo "mknod not permitted here: the device cases are not run"
fi

# A symbolic link: the file it leads to (through a chain of links, into another folder) is
# replaced, and the links stay links; a link that leads nowhere yet creates its target.
mkdir "$out/target"
echo old >"$out/target/real.csv"
ln -s "$out/target/real.csv" "$out/hop.csv"
ln -s hop.csv "$out/link.csv"
"$bin" export PDEFAULT --csv "$out/link.csv" --dir "$ws" >"$out/said"
[[ -L "$out/link.csv" && -L "$out/hop.csv" && $(cat "$out/said") == "wrote $out/target/real.csv" ]]
cmp "$out/target/real.csv" "$out/expected.csv"
ln -s target/new.csv "$out/dangling.csv"
"$bin" export PDEFAULT --csv "$out/dangling.csv" --dir "$ws" >/dev/null
[[ -L "$out/dangling.csv" ]] && cmp "$out/target/new.csv" "$out/expected.csv"
# A link into a folder that does not exist, or to a file of the program's own, is refused.
ln -s "$out/none/x.csv" "$out/nowhere.csv"
e2e_expect 1 "vortanx export: --csv $out/nowhere.csv: links to $out/none/x.csv, but the folder $out/none does not exist" \
  "$bin" export PDEFAULT --csv "$out/nowhere.csv" --dir "$ws"
ln -s "$ws/PDEFAULT.PAR" "$out/par.csv"
e2e_expect 1 "vortanx export: --csv $out/par.csv: PDEFAULT.PAR would replace a file of the program's own" \
  "$bin" export PDEFAULT --csv "$out/par.csv" --dir "$ws"
[[ -L "$out/par.csv" && -L "$out/nowhere.csv" && ! -e "$out/none" ]]
