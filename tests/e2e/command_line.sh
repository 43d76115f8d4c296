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
trap 'rm -rf "$ws" "$out"' EXIT

# expect STATUS STDERR-START ARG...: the program's exit status and the start of its stderr.
expect() {
  local status=$1 start=$2
  shift 2
  local got=0
  "$bin" "$@" >"$out/stdout" 2>"$out/stderr" || got=$?
  if [[ $got != "$status" || "$(cat "$out/stderr")" != "$start"* ]]; then
    echo "vortanx $*: status $got (want $status), stderr:"; cat "$out/stderr"
    echo "(want it to start with: $start)"
    exit 1
  fi
}

# Bad usage: one line says the problem, the next the command's own usage.
while IFS='|' read -r want args; do
  read -ra words <<<"$args"
  expect 2 "$want" "${words[@]}"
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

expect 0 "" --help
grep -q "^       vortanx run NAME" "$out/stdout"
expect 0 "" --dir "$ws" --version
grep -qx "vortanx 2.0.0" "$out/stdout"

# The name rule: NAME is NAME.PAR, a name with an extension is taken as it is.
cp "$ws/PDEFAULT.PAR" "$ws/COPY.BAK"
expect 1 "vortanx run: File not found: NOPE.PAR" run NOPE --dir "$ws"
[[ $(wc -l <"$out/stderr") == 1 ]] || { cat "$out/stderr"; exit 1; }
expect 1 "vortanx run: File not found: COPY.BAK.PAR" run COPY.BAK.PAR --dir "$ws"
expect 0 "" run COPY.BAK --dir "$ws"
grep -q "^PDEFAULT      Default forming set-up" "$out/stdout"
expect 0 "" plot COPY.BAK --dir "$ws" --set 2 --png "$out/copy"
[[ -s "$out/copy-2.png" ]] || { echo "no picture from COPY.BAK"; exit 1; }
expect 0 "" plot PDEFAULT --dir "$ws" --set 1 --units MKS --png "$out/p"
grep -qx "wrote $out/p-1.png" "$out/stdout"
expect 1 "vortanx plot: the workspace folder $ws/none does not exist" plot PDEFAULT --dir "$ws/none"
expect 1 "vortanx run: the workspace folder $ws/none does not exist" run PDEFAULT --dir "$ws/none"
expect 1 "vortanx: the workspace folder $ws/none does not exist" --dir "$ws/none"
expect 2 "vortanx: cannot read script $out" --headless --script "$out" --dir "$ws"
expect 2 "vortanx: cannot read script $out/none" --headless --script "$out/none" --dir "$ws"

# Each command removes the temporaries that writers killed in mid-write left: those of a
# process that has ended.
sh -c 'exit 0' & gone=$!
wait $gone
for cmd in "run PDEFAULT --dir $ws" "plot PDEFAULT --set 1 --png $out/t --dir $ws" "init $ws"; do
  touch "$ws/.vortanx-$gone-abc123" "$ws/.vortanx-$$-abc123"
  read -ra words <<<"$cmd"
  expect 0 "" "${words[@]}"
  [[ ! -e "$ws/.vortanx-$gone-abc123" && -e "$ws/.vortanx-$$-abc123" ]] ||
    { echo "vortanx $cmd: temporaries wrong"; ls -a "$ws"; exit 1; }
done
