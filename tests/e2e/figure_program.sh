#!/usr/bin/env bash
# The figures are drawn by vortanx-figures alone: the other commands map no cairo,
# fontconfig, freetype or X11 library; report hands itself over (same words, output and exit
# status). Without vortanx-figures a figure command fails with one line and the rest of the
# program works.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS

fail() { echo "figure_program: $*"; exit 1; }
drawing='(cairo|fontconfig|freetype|libX11|libxcb)'

# The shared objects a command maps, as the dynamic loader lists them (none for a program
# linked statically).
loaded() { LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -o 'file=[^ ]*' || true; }

for cmd in "--version" "--help" "run PDEFAULT --dir $ws" "plot PDEFAULT --dir $ws --set 1"; do
  # shellcheck disable=SC2086
  libs=$(loaded "$bin" $cmd)
  if grep -Eq "$drawing" <<<"$libs"; then fail "'$cmd' loads $(grep -E "$drawing" <<<"$libs")"; fi
done

libs=$(loaded "$bin" report PDEFAULT --dir "$ws" --out r.svg)
grep -q 'cairo' <<<"$libs" || fail "report did not load cairo: $libs"
out=$("$bin" report PDEFAULT --dir "$ws" --out r.svg)
[[ $out == "wrote $ws/r.svg" && -s $ws/r.svg ]] || fail "report said: $out"
set +e
"$bin" report NOSUCH --dir "$ws" 2>"$ws/err"
status=$?
set -e
[[ $status -eq 1 ]] || fail "report of a missing run ended with $status"

# A program without vortanx-figures beside it.
alone=$ws/alone
mkdir "$alone"
cp "$bin" "$alone/vortanx"
[[ $("$alone/vortanx" --version) == vortanx* ]] || fail "--version needs vortanx-figures"
set +e
"$alone/vortanx" report PDEFAULT --dir "$ws" 2>"$alone/err"
status=$?
set -e
[[ $status -eq 1 ]] || fail "report without vortanx-figures ended with $status"
[[ $(wc -l <"$alone/err") -eq 1 ]] && grep -q "figure program is missing" "$alone/err" ||
  fail "report without vortanx-figures said: $(cat "$alone/err")"
# Laid out as `cmake --install` lays it out: BINDIR/vortanx, LIBEXECDIR/vortanx/vortanx-figures.
mkdir -p "$ws/inst/bin" "$ws/inst/libexec/vortanx"
cp "$bin" "$ws/inst/bin/vortanx"
cp "$(dirname "$bin")/vortanx-figures" "$ws/inst/libexec/vortanx/"
out=$("$ws/inst/bin/vortanx" report PDEFAULT --dir "$ws" --out i.svg)
[[ $out == "wrote $ws/i.svg" ]] || fail "the installed program said: $out"
echo "figure_program: ok"
