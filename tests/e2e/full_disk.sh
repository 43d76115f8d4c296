#!/usr/bin/env bash
# A really full disk (a small tmpfs the test mounts, as root): init leaves nothing behind, and
# the commands that write a file name the file that could not be written and leave the old one.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
out=$(mktemp -d)
E2E_OUT=$out
disk=$out/disk
mkdir "$disk"
mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null || { echo "cannot mount a tmpfs: skipped"; exit 77; }
trap 'umount "$disk"; rm -rf "$ws" "$out"' EXIT
"$bin" run PDEFAULT --dir "$ws" >/dev/null
head -c 60000 /dev/zero >"$disk/filler" 2>/dev/null || true

e2e_expect 1 "vortanx init: " "$bin" init "$disk/new/ws"
[[ ! -e "$disk/new" ]] || { echo "init left files on a full disk"; ls -R "$disk"; exit 1; }
e2e_expect 1 "vortanx plot: Cannot write PDEFAULT-1.png: Disk full" "$bin" plot PDEFAULT --set 1 --png "$disk/PDEFAULT" --dir "$ws"
echo old >"$disk/x.csv"
e2e_expect 1 "vortanx export: Cannot write x.csv: Disk full" "$bin" export PDEFAULT --csv "$disk/x.csv" --dir "$ws"
[[ $(cat "$disk/x.csv") == old ]]
status=0
"$bin" sweep PDEFAULT --vary VBank=3000:6000:40 --dir "$ws" >"$disk/rows.csv" 2>"$out/err" || status=$?
[[ $status == 1 && $(cat "$out/err") == "vortanx sweep: cannot write standard output: No space left on device" ]] ||
  { echo "sweep to a full disk: status $status"; cat "$out/err"; exit 1; }
echo ok
