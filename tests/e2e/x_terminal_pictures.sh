#!/usr/bin/env bash
# Pictures in a real xterm (sixel, `-ti vt340`) and mlterm on a virtual X display, judged from
# screenshots: in xterm at 80x25 with its default font and at 132x45 with a larger one, and in
# mlterm at 80x25, the graphic title and a plot fill the area the window gives them (centred,
# in the text area's shape, as wide as the window or xterm's graphics limit allow), the plot's
# hint line on its bottom row shows, a plot refits when the window grows and comes back after
# Ctrl+Z and fg, and while the program is stopped and after its end the shell's prompt is back
# on a screen with nothing of the program's left.
set -euo pipefail
bin=$(realpath "$1")
source "$2/tests/e2e/lib.sh.inc"
e2e_x_display "terminal pictures" xterm mlterm xdotool import identify convert
dir=$E2E_X_DIR
terminal_pid=""
fail() {
  echo "terminal pictures: $*"
  [[ ! -f "$dir/shot.png" ]] || echo "(last screenshot: $(identify "$dir/shot.png" 2>/dev/null))"
  exit 1
}

ws="$dir/ws"
"$bin" init "$ws" >/dev/null
"$bin" run PDEFAULT --dir "$ws" >/dev/null

# An interactive shell that writes the status of the last command to a file at each prompt;
# the program is typed at its first prompt.
cat >"$dir/rc" <<EOF
PS1='e2e\$ '
PROMPT_COMMAND='echo \$? >>"$dir/prompts"'
EOF
prompts() { [[ -s "$dir/prompts" ]] && wc -l <"$dir/prompts" || echo 0; }
more_prompts() { (($(prompts) > $1)); }

wid=""
RATIO=0
# start_xterm COLS ROWS [XTERM OPTION...]; start_mlterm COLS ROWS. Both windows have a border
# of 2 pixels around the text area.
start_xterm() {
  cols=$1 rows=$2
  shift 2
  start_terminal xterm -ti vt340 -geometry "${cols}x${rows}" "$@"
}
start_mlterm() {
  cols=$1 rows=$2
  start_terminal mlterm -g "${cols}x${rows}" --sb=false
}
start_terminal() {
  rm -f "$dir/prompts"
  terminal=$1
  wid=""
  # A terminal that ends before its window shows (now and then one cannot open the display
  # when it has just been freed) is started again, twice at the most.
  for attempt in 1 2 3; do
    "$@" -e bash --noprofile --rcfile "$dir/rc" -i 2>"$dir/terminal.log" &
    terminal_pid=$!
    e2e_poll 30 window_or_end || break
    [[ -z "$wid" ]] || break
    wait "$terminal_pid" 2>/dev/null || true
    sleep 0.5
  done
  [[ -n "$wid" ]] || fail "no $1 window (alive: $(kill -0 "$terminal_pid" 2>/dev/null && echo yes || echo no); $(head -c 300 "$dir/terminal.log"))"
  xdotool mousemove --window "$wid" 20 20
  e2e_poll 10 more_prompts 0 || fail "no shell prompt in $1"
  xdotool type "'$bin' --dir '$ws'"
  xdotool key Return
  seen=1  # prompts so far
}
# The terminal's window by its process, else by its class: the display is the test's own and
# the terminal before it has ended, so a visible window of that class is this one (a window
# may be mapped before its process number is set on it).
find_window() {
  wid=$(xdotool search --onlyvisible --pid "$terminal_pid" 2>/dev/null | head -n1)
  [[ -n "$wid" ]] || wid=$(xdotool search --onlyvisible --class "$terminal" 2>/dev/null | head -n1)
  [[ -n "$wid" ]]
}
# True once the terminal shows its window or has ended.
window_or_end() {
  find_window || ! kill -0 "$terminal_pid" 2>/dev/null
}
stop_terminal() {
  e2e_poll 10 more_prompts "$seen" || fail "the program did not end"
  local status
  status=$(tail -n1 "$dir/prompts")
  [[ "$status" == 0 ]] || fail "the program ended with status $status"
  check_prompt
  kill "$terminal_pid" 2>/dev/null || true
  wait "$terminal_pid" 2>/dev/null || true
  terminal_pid=""
}

# shot: the terminal's window as $dir/shot.png; W x H its text area (inside the 2-pixel border),
# CW x CH one cell.
shot() {
  import -window "$wid" "$dir/shot.png" 2>/dev/null || return 1
  read -r iw ih < <(identify -format '%w %h\n' "$dir/shot.png")
  W=$((iw - 4)) H=$((ih - 4)) CW=$(((iw - 4) / cols)) CH=$(((ih - 4) / rows))
}

# box COLOUR: BX BY BW BH, the bounding box (in the text area) of the pixels of that PC colour
# in the last shot; false when there is none.
box() {
  local b
  b=$(convert "$dir/shot.png" -alpha off -fuzz 4% -fill black +opaque "$1" -fill white \
    -opaque "$1" -format '%@' info: 2>/dev/null) || return 1
  [[ "$b" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  BW=${BASH_REMATCH[1]} BH=${BASH_REMATCH[2]}
  BX=$((BASH_REMATCH[3] - 2)) BY=$((BASH_REMATCH[4] - 2))
  ((BW > 1 && BH > 1))
}

# count COLOUR X Y W H: how many pixels of that colour the text area's rectangle holds.
count() {
  convert "$dir/shot.png" -alpha off -crop "${4}x${5}+$(($2 + 2))+$(($3 + 2))" +repage \
    -fuzz 4% -fill black +opaque "$1" -fill white -opaque "$1" -precision 12 \
    -format '%[fx:round(mean*w*h)]' \
    info:
}

# fills COLOUR: the picture drawn in that colour spans the width expected (the text area, or
# xterm's graphics limit of 1000 pixels) in the 80 x 25 text area's shape, centred in the
# window.
fills() {
  shot && box "$1" || return 1
  local want=$((W < 1000 - CW ? W : 1000 - CW))
  # The picture's drawing reaches to within a few pixels of its edges (a sixel picture ends
  # above the last text row and on whole cells).
  ((BW * 100 >= want * 92 && BW <= W)) || return 1
  # The text area's shape: BH / BW = 25 CH / 80 CW, within 4 % (RATIO in thousandths).
  RATIO=$((BH * 80 * CW * 1000 / (BW * 25 * CH)))
  ((RATIO >= 960 && RATIO <= 1040)) || return 1
  # Centred: the margins on either side differ by less than two cells.
  local dx=$((BX - (W - BX - BW))) dy=$((BY - (H - BY - BH)))
  ((${dx#-} <= 2 * CW + BW / 50 && ${dy#-} <= 2 * CH + BH / 50))
}

# check_picture WHAT COLOUR: waits until the screen shows it, else fails saying what it saw.
check_picture() {
  e2e_poll 10 fills "$2" || fail "$1: the picture does not fill the window (window ${W:-?}x${H:-?}," \
    "cell ${CW:-?}x${CH:-?}, drawing ${BW:-?}x${BH:-?} at ${BX:-?},${BY:-?})"
}

# The hint line "{Press X to Exit, S to Save, P to Print, F1 Help}" on the plot's bottom text row (row 25, from
# column 2): the plot's drawing, which spans from the title's glyphs on row 1 to the hint's on
# row 25, keeps its full height (a picture without its last rows is 2 to 3 % lower), and its
# last row holds blue text in the left part.
check_hint() {
  local n
  n=$(count '#0000AA' "$BX" $((BY + BH - BH / 25)) $((BW * 2 / 5)) $((BH / 25)))
  ((RATIO >= 990 && n > 40)) || fail "$1: no hint line on the plot's bottom row" \
    "(height to width $RATIO/1000 of the text area's shape, $n pixels of text)"
}

# The way to the first plot of the stored run: PLOT DATA, Plot Run Variables, GOTO PLOT, a key
# for the plotting's start screen, Enter in the plot text dialog.
to_plot() {
  local k
  for k in alt+p Return shift+Tab shift+Tab Return Return Return; do
    xdotool key --clearmodifiers "$k"
    sleep 0.3
  done
}

# The plot screens one after another with X, back to the main screen; then Ctrl+X ends.
leave_plots() {
  local i before
  for i in 1 2 3 4; do
    shot
    before=$(md5sum <"$dir/shot.png")
    xdotool key x
    e2e_poll 10 changed "$before" || fail "plot screen $i did not end"
  done
  sleep 0.3
  xdotool key ctrl+x
}
changed() { shot && [[ "$(md5sum <"$dir/shot.png")" != "$1" ]]; }

# After the end (or while the program is stopped): the shell's text on xterm's own white, with
# nothing of the program's screens left (none of its blue, red and cyan; the shell's text may
# be smoothed in greys).
check_prompt() {
  e2e_poll 10 clean_screen || fail "the screen after the end is not the shell's"
}
clean_screen() {
  shot || return 1
  local colour
  for colour in '#0000AA' '#AA0000' '#00AAAA'; do
    (($(count "$colour" 0 0 "$W" "$H") == 0)) || return 1
  done
  (($(count '#FFFFFF' 0 0 "$W" "$H") < W * H))
}

# Ctrl+Z on a plot: the shell's screen while the program is stopped; fg brings the plot back.
suspend_and_resume() {
  xdotool key ctrl+z
  e2e_poll 10 more_prompts "$seen" || fail "Ctrl+Z did not stop the program"
  seen=$((seen + 1))
  e2e_poll 10 clean_screen || fail "the screen while the program is stopped is not the shell's"
  xdotool type fg
  xdotool key Return
}

# 80x25, xterm's default font: the title, the first plot, the same plot after the window grows
# to 132x45 (the pixel sizes asked again), the end.
start_xterm 80 25
check_picture "title at 80x25" '#AA0000'
xdotool key space
to_plot
check_picture "plot at 80x25" '#0000AA'
check_hint "plot at 80x25"
suspend_and_resume
check_picture "plot after Ctrl+Z and fg" '#0000AA'
check_hint "plot after Ctrl+Z and fg"
xdotool windowsize "$wid" $((132 * CW + 4)) $((45 * CH + 4))
cols=132 rows=45
check_picture "plot after growing to 132x45" '#0000AA'
check_hint "plot after growing to 132x45"
leave_plots
stop_terminal

# 132x45 with a larger font: the picture reaches xterm's graphics limit.
start_xterm 132 45 -fa Monospace -fs 11
check_picture "title at 132x45" '#AA0000'
xdotool key space
to_plot
check_picture "plot at 132x45" '#0000AA'
check_hint "plot at 132x45"
leave_plots
stop_terminal

# mlterm at 80x25.
start_mlterm 80 25
check_picture "title in mlterm" '#AA0000'
xdotool key space
to_plot
check_picture "plot in mlterm" '#0000AA'
check_hint "plot in mlterm"
leave_plots
stop_terminal
echo "pictures in xterm and mlterm: ok"
