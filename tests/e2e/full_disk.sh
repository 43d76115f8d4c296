#!/usr/bin/env bash
# A really full disk (a small tmpfs the test mounts, as root; elsewhere skipped, status 77):
# init leaves nothing behind, and the commands that write a file name the file that could not
# be written and leave the old one.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
e2e_scratch
out=$E2E_OUT
disk=$out/disk
mkdir "$disk"
if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: mounting a small tmpfs needs root"
  exit 77
fi
mount -t tmpfs -o size=64k tmpfs "$disk" || { echo "full_disk: cannot mount a tmpfs as root"; exit 1; }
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
