#!/usr/bin/env bash
# The include-direction check: the sources pass it, and it fails on an include from a lower
# layer to a higher one and on a folder in no layer, naming the file and line.
set -euo pipefail
src=$2
check="$src/scripts/check_includes.py"
fail() { echo "include_layers: $*"; exit 1; }

python3 "$check" "$src/src" || fail "the sources include upwards (see above)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src/sim" "$scratch/src/app" "$scratch/src/newthing"
echo '// a header of the app' > "$scratch/src/app/session.h"
printf '#include "sim/run.h"\n#include <vector>\n' > "$scratch/src/app/ok.cc"
echo '// a run' > "$scratch/src/sim/run.h"
printf '// engine\n#include "app/session.h"\n' > "$scratch/src/sim/bad.cc"
printf '#include "app/session.h"\n' > "$scratch/src/sim/bad_test.cc"  # tests may
touch "$scratch/src/newthing/x.h"
status=0
said=$(python3 "$check" "$scratch/src" 2>&1) || status=$?
[[ $status -eq 1 ]] || fail "an upward include passed (status $status)"
grep -q "^src/sim/bad.cc:2: includes app/session.h of the higher layer 'app dialogs'" <<<"$said" ||
  fail "the upward include was said as: $said"
grep -q "^src/newthing/x.h: its folder is in no layer" <<<"$said" || fail "said: $said"
[[ $(wc -l <<<"$said") -eq 2 ]] || fail "more than the two faults said: $said"
