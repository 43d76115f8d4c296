#!/usr/bin/env bash
# Failed writes are failures: a command whose standard output cannot be written (a full disk,
# /dev/full, a closed pipe, a closed descriptor) ends with one line naming it and exit status
# 1; `init` on a full disk leaves nothing behind. Echoed text is shown escaped and cut, and a
# headless script without line ends is refused at once.
set -uo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
e2e_scratch
out=$E2E_OUT
set -e
"$bin" run PDEFAULT --dir "$ws" >/dev/null
trap '' XFSZ  # a write past the file size limit fails with EFBIG instead of ending the program

full="cannot write standard output: No space left on device"
while IFS='|' read -r name args; do
  read -ra words <<<"$args"
  status=0
  "$bin" "${words[@]}" --dir "$ws" >/dev/full 2>"$out/err" || status=$?
  [[ $status == 1 && $(cat "$out/err") == "vortanx $name: $full" ]] ||
    { echo "vortanx $args >/dev/full: status $status"; cat "$out/err"; exit 1; }
done <<'LIST'
run|run PDEFAULT
sweep|sweep PDEFAULT --vary VBank=3000:6000:4
sweep|sweep PDEFAULT --vary VBank=3000:6000:4 --shard 1/2
export|export PDEFAULT
solve|solve PDEFAULT --target deformation_mm=0.5 --vary VBank=3000:9000
sensitivity|sensitivity PDEFAULT --output deformation_mm
set|set NEWSET --from PDEFAULT VBank=5000
tolerance|tolerance PDEFAULT --vary VBank=normal:5000:1% --samples 20
tolerance|tolerance PDEFAULT --vary VBank=normal:5000:1% --samples 20 --shard 1/2
LIST
"$bin" sweep PDEFAULT --vary VBank=3000:6000:4 --shard 1/1 --dir "$ws" >"$out/shard.csv"
status=0
"$bin" sweep --merge "$out/shard.csv" >/dev/full 2>"$out/err" || status=$?
[[ $status == 1 && $(cat "$out/err") == "vortanx sweep: $full" ]] || { cat "$out/err"; exit 1; }

# A shard on a file system that fills up: status 1, never a torn file reported as done.
status=0
(ulimit -f 1 && exec "$bin" sweep PDEFAULT --vary VBank=3000:6000:40 --shard 1/2 --dir "$ws" \
  >"$out/torn.csv") 2>"$out/err" || status=$?
[[ $status == 1 && $(cat "$out/err") == "vortanx sweep: cannot write standard output: File too large" ]] ||
  { echo "shard on a full file system: status $status"; cat "$out/err"; exit 1; }

# A tolerance study whose CSV fills the file system: its rows go into the CSV's temporary as
# they come, the summary is still said, then the failure; neither the CSV nor the chart appears
# and no temporary stays.
status=0
(ulimit -f 20 && exec "$bin" tolerance PDEFAULT --vary VBank=normal:5000:2% --samples 3000 \
  --csv big.csv --chart big.svg --dir "$ws" >"$out/said") 2>"$out/err" || status=$?
[[ $status == 1 && $(cat "$out/err") == "vortanx tolerance: Cannot write big.csv: File too large" &&
  $(grep -c "^VBank\|^deformation_mm" "$out/said") -ge 1 && ! -e "$ws/big.csv" &&
  ! -e "$ws/big.svg" && -z "$(find "$ws" -name '.vortanx-[0-9]*')" ]] ||
  { echo "tolerance CSV on a full file system: status $status"; cat "$out/err" "$out/said"; exit 1; }

# A closed pipe and a closed descriptor.
status=$( { sleep 0.3; "$bin" export PDEFAULT --dir "$ws" 2>"$out/err"; echo $? >"$out/status"; } | true; cat "$out/status")
[[ $status == 1 && $(cat "$out/err") == "vortanx export: cannot write standard output: Broken pipe" ]] ||
  { echo "closed pipe: status $status"; cat "$out/err"; exit 1; }
status=0
"$bin" export PDEFAULT --dir "$ws" >&- 2>"$out/err" || status=$?
[[ $status == 1 && $(cat "$out/err") == "vortanx export: cannot write standard output: Bad file descriptor" ]] ||
  { echo "closed descriptor: status $status"; cat "$out/err"; exit 1; }

# set on a full disk: the failure alone, no "wrote" before the file is in place.
status=0
(ulimit -f 0 && exec "$bin" set FULL --from PDEFAULT --dir "$ws" >"$out/said" 2>/dev/null) || status=$?
[[ $status == 1 && ! -s "$out/said" && ! -e "$ws/FULL.PAR" ]] ||
  { echo "set on a full disk: status $status"; cat "$out/said"; exit 1; }

# init on a full disk: one line, and neither the workspace nor the folders above it are left.
set +e
(ulimit -f 0 && exec "$bin" init "$out/new/ws" 2>&1) | cat >"$out/err"
status=${PIPESTATUS[0]}
set -e
[[ $status == 1 && $(wc -l <"$out/err") == 1 && ! -e "$out/new" ]] ||
  { echo "init on a full disk: status $status"; cat "$out/err"; ls -R "$out"; exit 1; }
mkdir "$out/kept"
touch "$out/kept/mine.txt"
(ulimit -f 0 && exec "$bin" init "$out/kept" 2>/dev/null | cat) || true
[[ $(ls "$out/kept") == mine.txt ]] || { echo "init removed or left files:"; ls "$out/kept"; exit 1; }

# Echoed words: control characters escaped, a long name cut.
name=$(printf 'A\033[2J%0400d' 0)
e2e_expect 1 'vortanx run: A\x1B[2J000' "$bin" run "$name" --dir "$ws"
line=$(head -1 "$out/stderr")
[[ ${#line} -lt 400 && $line == *"more characters)" ]] || { echo "not cut: $line"; exit 1; }
e2e_expect 1 "vortanx sweep: /dev/zero: line 1 is longer than 65536 characters" \
  "$bin" sweep --merge /dev/zero --dir "$ws"
e2e_expect 2 "vortanx: /dev/zero: a line is longer than 65536 characters" \
  "$bin" --headless --script /dev/zero --dir "$ws"
echo ok
