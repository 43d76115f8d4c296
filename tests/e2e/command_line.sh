#!/usr/bin/env bash
# The command line of the real program: bad usage of each command is one line with the
# command's usage and exit status 2; a parameter file name gets ".PAR" only when it has no
# extension, for `run` and `plot` alike; a missing file is named once.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
out=$(mktemp -d)
E2E_OUT=$out
trap 'rm -rf "$ws" "$out"' EXIT

# Bad usage: one line says the problem, the next the command's own usage.
while IFS='|' read -r want args; do
  read -ra words <<<"$args"
  e2e_expect 2 "$want" "$bin" "${words[@]}"
  lines=2
  case ${words[0]} in
    run | plot | init) second="usage: vortanx ${words[0]} " ;;
    *) second="Try 'vortanx --help' for more information." ;;
  esac
  [[ ${words[0]} == plot ]] && lines=3  # plot has a second usage line, for --compare
  line2=$(sed -n 2p "$out/stderr")
  [[ "$line2" == "$second"* && $(wc -l <"$out/stderr") == "$lines" ]] ||
    { echo "vortanx $args:"; cat "$out/stderr"; exit 1; }
done <<'EOF'
vortanx run: no parameter file|run
vortanx run: --jobs needs a number of at least 1|run PDEFAULT --jobs 0
vortanx run: --jobs needs a number of at least 1|run PDEFAULT --jobs 2x
vortanx run: unknown option '--fast'|run PDEFAULT --fast
vortanx run: --jobs needs a value|run PDEFAULT --jobs
vortanx plot: no run name|plot
vortanx plot: one run name only ('B' is a second)|plot A B
vortanx plot: --set takes 1, 2, 3, 4 or all|plot A --set 5
vortanx plot: --set takes 1, 2, 3, 4 or all|plot A --set 1-4
vortanx plot: --units takes SI, MKS or English|plot A --units metric
vortanx plot: unknown option '--bogus'|plot A --bogus
vortanx plot: --dir needs a value|plot A --dir
vortanx init: no folder|init
vortanx init: one folder only|init a b
vortanx: unknown option '--bogus'|--bogus
vortanx: --headless needs --script FILE|--headless --dir .
vortanx: unknown argument 'x'|x
EOF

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
e2e_expect 2 "vortanx: cannot read script $out" "$bin" --headless --script "$out" --dir "$ws"
e2e_expect 2 "vortanx: cannot read script $out/none" "$bin" --headless --script "$out/none" --dir "$ws"

# Each command removes the temporaries that writers killed in mid-write left: those of a
# process that has ended.
sh -c 'exit 0' & gone=$!
wait $gone
for cmd in "run PDEFAULT --dir $ws" "plot PDEFAULT --set 1 --png $out/t --dir $ws" "init $ws"; do
  touch "$ws/.vortanx-$gone-abc123" "$ws/.vortanx-$$-abc123"
  read -ra words <<<"$cmd"
  e2e_expect 0 "" "$bin" "${words[@]}"
  [[ ! -e "$ws/.vortanx-$gone-abc123" && -e "$ws/.vortanx-$$-abc123" ]] ||
    { echo "vortanx $cmd: temporaries wrong"; ls -a "$ws"; exit 1; }
done
