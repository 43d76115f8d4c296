#!/usr/bin/env bash
# Whole text screens in a real xterm and mlterm on a virtual X display, judged from
# screenshots: the verification screen and the run's summary after "SAVE & PLOT DATA - NO
# DISPLAY" stand inside the main screen's frame, whose side lines run down every row from the
# menu bar to its bottom line (unbroken in xterm; mlterm leaves its line spacing between the
# rows of every character, lines and blocks alike), with the hint line below; and in the setup
# dialog the focus is the one reverse-video mark, on the option that takes the next key.
set -euo pipefail
bin=$(realpath "$1")
source "$2/tests/e2e/lib.sh.inc"
e2e_x_display "terminal screens" xterm mlterm xdotool import convert identify
dir=$E2E_X_DIR
terminal_pid=""
fail() {
  echo "terminal screens ($terminal): $*"
  exit 1
}

# The PC colours as the terminals show them: cyan (frame, dialogs, hint line) and black.
cyan="#00AFAF" black="#000000" blue="#0000AF"
# The colour the pixels counted are painted in first, one no screen shows.
mark="#123457"
cols=80 rows=25

# shot: the window as $dir/shot.png; CW x CH one cell of the text area (inside a 2-pixel
# border).
shot() {
  import -window "$wid" "$dir/shot.png" 2>/dev/null || return 1
  read -r iw ih < <(identify -format '%w %h\n' "$dir/shot.png")
  CW=$(((iw - 4) / cols)) CH=$(((ih - 4) / rows))
}
# area COLOUR ROW COL ROWS COLS: the pixels of that colour in those cells, in thousandths.
area() {
  convert "$dir/shot.png" -alpha off \
    -crop "$(($5 * CW))x$(($4 * CH))+$((2 + ($3 - 1) * CW))+$((2 + ($2 - 1) * CH))" +repage \
    -fuzz 4% -fill "$mark" -opaque "$1" -fuzz 0 -fill black +opaque "$mark" -fill white \
    -opaque "$mark" -format '%[fx:round(mean*1000)]' info:
}
# gaps COL: the pixel rows of the frame's side line in column COL (cells rows 2 to 23) that
# hold no pixel of it: 0 when the line runs unbroken.
gaps() {
  convert "$dir/shot.png" -alpha off \
    -crop "${CW}x$((22 * CH))+$((2 + ($1 - 1) * CW))+$((2 + CH))" +repage \
    -fuzz 4% -fill "$mark" -opaque "$cyan" -fuzz 0 -fill black +opaque "$mark" -fill white \
    -opaque "$mark" -scale "1x$((22 * CH))!" -threshold 0 -format '%[fx:round((1-mean)*h)]' info:
}
# whole WHAT: the frame's sides unbroken, its bottom line under the last inside row, the hint
# line's cyan on row 25, and no inside row mostly black, in the last shot. False with WHY set
# when it is not.
whole() {
  local left right bottom hint r
  left=$(gaps 1) right=$(gaps 80)
  # In mlterm the line may leave out its spacing, a fifth of each row at most.
  local allowed=0
  [[ $terminal == xterm ]] || allowed=$((22 * CH / 5))
  WHY="the frame's sides are broken ($left and $right pixel rows without the line, cell ${CW}x${CH})"
  ((left <= allowed && right <= allowed)) || return 1
  bottom=$(area "$cyan" 24 30 1 48)
  WHY="no bottom line on row 24 ($bottom/1000)"
  ((bottom > 40)) || return 1
  hint=$(area "$cyan" 25 1 1 80)
  WHY="no hint line on row 25 ($hint/1000)"
  ((hint > 600)) || return 1
  # The black share of each inside row, in one pass: the rows 2 to 23 scaled to one pixel each.
  r=$(convert "$dir/shot.png" -alpha off -crop "$((78 * CW))x$((22 * CH))+$((2 + CW))+$((2 + CH))" \
    +repage -fuzz 4% -fill "$mark" -opaque "$black" -fuzz 0 -fill black +opaque "$mark" \
    -fill white -opaque "$mark" -scale '1x22!' -colorspace gray txt:- |
    awk -F'[,:]' 'NR > 1 && /gray\(/ { split($0, g, /gray\(/); if (g[2] + 0 > 50) print $2 + 2 }' |
    head -n1)
  WHY="row $r is mostly black"
  [[ -z "$r" ]]
}
# check_whole WHAT [CONDITION...]: waits (the machine may be busy) until the screen shows the
# CONDITION (a command run after each shot) and is whole, else fails saying why.
check_whole() {
  local what=$1
  shift
  ready() {
    WHY="no screenshot"
    shot || return 1
    WHY="the screen expected did not show"
    "$@" && whole
  }
  e2e_poll 10 ready "$@" || fail "$what: $WHY"
}
# focused ROW COL COLS: the cells are drawn in reverse video (mostly black ground).
focused() { (($(area "$black" "$1" "$2" 1 "$3") > 400)); }
# focus_on ROW COL COLS ROW2 COL2 COLS2: a shot shows the first cells focused, the second not.
focus_on() { shot && focused "$1" "$2" "$3" && ! focused "$4" "$5" "$6"; }
# shows COLOUR ROW COL COLS: in the last shot more than half of those cells are of the colour.
shows() { (($(area "$1" "$2" "$3" 1 "$4") > 500)); }

ws="$dir/ws"
"$bin" init "$ws" >/dev/null
sed -i 's/"",\("128K"\)/"Skip",\1/' "$ws/STARTUP.SET"

keys() { xdotool key --clearmodifiers --delay 60 "$@"; }

for terminal in xterm mlterm; do
  if [[ $terminal == xterm ]]; then
    xterm -geometry 80x25 -e "$bin" --dir "$ws" 2>"$dir/terminal.log" &
  else
    mlterm -g 80x25 --sb=false -e "$bin" --dir "$ws" 2>"$dir/terminal.log" &
  fi
  terminal_pid=$!
  wid=""
  e2e_poll 20 eval 'wid=$(xdotool search --onlyvisible --pid "$terminal_pid" 2>/dev/null | head -n1); [[ -n "$wid" ]]' ||
    fail "no window (alive: $(kill -0 "$terminal_pid" 2>/dev/null && echo yes || echo no); $(head -c 300 "$dir/terminal.log"))"
  xdotool mousemove --window "$wid" 5 5
  sleep 0.5
  keys space
  # Program SetUp: the focus on "(•) YES" of ACCEPT DEFAULT SETUP (row 5, columns 37 to 43),
  # then with Tab on "( ) NO" (columns 47 to 52).
  keys F10 Down Return
  e2e_poll 10 focus_on 5 37 7 5 47 6 || fail "the focus mark is not on YES alone"
  keys Tab
  e2e_poll 10 focus_on 5 47 6 5 37 7 || fail "the focus mark does not follow Tab to NO alone"
  # On to the display options: Space selects "SAVE & PLOT DATA - NO DISPLAY OF CALCULATIONS";
  # then GOTO RUN, and Enter twice in PROGRAM RUN.
  keys Tab Tab Tab Tab Tab Tab space Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Return
  sleep 0.5
  keys Return Return
  # The verification (no progress bar yet), then the summary under the full (blue) bar.
  check_whole "verification" eval '! shows "$blue" 22 2 78 && ! shows "$cyan" 10 10 60'
  keys space
  check_whole "summary" shows "$blue" 22 2 78
  # The plots and the program's end are other tests' part: the terminal goes.
  kill "$terminal_pid" 2>/dev/null || true
  wait "$terminal_pid" 2>/dev/null || true
  terminal_pid=""
done
echo "terminal screens: ok"
