#!/usr/bin/env bash
# Shards with GNU parallel on this machine: the README's parallel commands for a sweep and a
# tolerance study, run in the workspace, give merged CSVs that are byte for byte the unsharded
# runs' (their commands without --shard, --jobs and the parallel around them).
set -euo pipefail
bin=$(realpath "$1")
src=$(realpath "$2")
source "$src/tests/e2e/lib.sh.inc"
command -v parallel >/dev/null || { echo "e2e: GNU parallel is missing (scripts/deps.sh)"; exit 1; }
parallel --version 2>/dev/null | grep -q 'GNU parallel' ||
  { echo "e2e: 'parallel' is not GNU parallel (moreutils has one of that name too)"; exit 1; }
e2e_workspace "$bin"
ws=$E2E_WS
tools=$(mktemp -d)
trap 'rm -rf "$ws" "$tools"' EXIT
ln -s "$bin" "$tools/vortanx"
export PATH="$tools:$PATH"
cd "$ws"

# The command inside the quotes after `parallel ... \`, without the shard and the job count.
whole_command() {
  grep -o "'vortanx [^']*'" "$1" | tr -d "'" | sed -E 's/ --jobs [0-9]+//; s/ --shard \{\}\/[0-9]+//'
}
for study in sweep tolerance; do
  e2e_readme_block "$src" "'vortanx $study PDEFAULT" >"parallel-$study.sh"
  bash "parallel-$study.sh" >/dev/null
done
eval "$(whole_command parallel-sweep.sh)" >whole-sweep.csv
cmp ALL.CSV whole-sweep.csv || { echo "the merged sweep differs from the whole"; exit 1; }
eval "$(whole_command parallel-tolerance.sh) --csv WHOLE.CSV" >/dev/null
cmp TOL.CSV WHOLE.CSV || { echo "the merged tolerance study differs from the whole"; exit 1; }
[[ $(wc -l <ALL.CSV) -gt 100 && $(wc -l <TOL.CSV) -gt 100 ]]
echo ok
