#!/usr/bin/env bash
# The graphics printout from the command line and the printer-file viewer: a stored run's
# first plot screen sent to the printer sink, then the sink shown as a page picture.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
unset VORTANX_LPT1

fail() { echo "printout: $*"; exit 1; }

"$bin" run PDEFAULT --dir "$ws" >/dev/null
out=$("$bin" plot PDEFAULT --dir "$ws" --set 1 --printer)
[[ $out == "printed set 1" ]] || fail "--printer alone said: $out"
[[ ! -e "$ws/PDEFAULT-1.png" ]] || fail "--printer alone wrote a picture"
# ESC 3 20, then 82 lines of 17 blanks, ESC L 688, 688 dots and CR LF, then ESC @ FF.
size=$(stat -c %s "$ws/LPT1.PRN")
[[ $size -eq $((3 + 82 * (17 + 4 + 688 + 2) + 3)) ]] || fail "LPT1.PRN holds $size bytes"
[[ $(head -c 3 "$ws/LPT1.PRN" | od -An -tu1 | tr -s ' ') == " 27 51 20" ]] || fail "no ESC 3 20"
[[ $(tail -c 3 "$ws/LPT1.PRN" | od -An -tu1 | tr -s ' ') == " 27 64 12" ]] || fail "no ESC @ FF"

# Beside --png: the picture and a second printout after the first.
out=$("$bin" plot PDEFAULT --dir "$ws" --set 1 --printer --png "$ws/shot")
[[ $out == "wrote $ws/shot-1.png
printed set 1" ]] || fail "--printer --png said: $out"
[[ $(stat -c %s "$ws/LPT1.PRN") -eq $((2 * size)) ]] || fail "the second printout is not appended"

out=$("$bin" printout "$ws/LPT1.PRN" --png "$ws/page")
[[ $out == "wrote $ws/page-1.png
wrote $ws/page-2.png" ]] || fail "viewer said: $out"
# One 8.5 x 11 inch page at 360 dots per inch: IHDR width 3060, height 3960.
ihdr=$(head -c 24 "$ws/page-1.png" | tail -c 8 | od -An -tu1 | tr -s ' ')
[[ $ihdr == " 0 0 11 244 0 0 15 120" ]] || fail "page picture header $ihdr"

# Bad usage and a missing file.
set +e
"$bin" printout 2>/dev/null
[[ $? -eq 2 ]] || fail "no file is not a usage error"
"$bin" printout "$ws/NOPE.PRN" 2>/dev/null
[[ $? -eq 1 ]] || fail "a missing file is not a failure"
# A printer that cannot be opened: one line, status 1, no picture.
VORTANX_LPT1="$ws/no/such/dir" "$bin" plot PDEFAULT --dir "$ws" --set 2 --printer 2>"$ws/err"
[[ $? -eq 1 ]] || fail "an unavailable printer is not a failure"
set -e
[[ $(wc -l <"$ws/err") -eq 1 ]] && grep -qi "^vortanx plot: .*unavailable" "$ws/err" ||
  fail "printer message: $(cat "$ws/err")"
echo "printout: ok"
