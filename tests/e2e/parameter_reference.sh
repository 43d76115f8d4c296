#!/usr/bin/env bash
# `vortanx params`: the reference, one entry, its errors, and docs/parameters.md as the program
# makes it (`vortanx params --markdown > docs/parameters.md` writes it again).
set -euo pipefail
bin=$1
src=$2
fail() { echo "parameter_reference: $*"; exit 1; }

diff -u "$src/docs/parameters.md" <("$bin" params --markdown) ||
  fail "docs/parameters.md is not what 'vortanx params --markdown' prints; write it again"

table=$("$bin" params)
[[ $(grep -c '^[A-Za-z]' <<<"$table") -eq 25 ]] || fail "not a header, 22 rows and a note: $table"
grep -q '^TimeStep  *us  *\.1  *20  *length of one time step$' <<<"$table" || fail "$table"

one=$("$bin" params timestep)
[[ $(head -1 <<<"$one") == "TimeStep: length of one time step" ]] || fail "params timestep: $one"
grep -q '^  Limits:    .1 to 20 us$' <<<"$one" || fail "params timestep: $one"

status=0
said=$("$bin" params NoSuch 2>&1) || status=$?
[[ $status -eq 2 ]] || fail "an unknown name gave status $status"
grep -q "^vortanx params: unknown parameter 'NoSuch' (valid: VBank, CBank" <<<"$said" || fail "$said"
status=0
"$bin" params VBank --markdown >/dev/null 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "NAME with --markdown gave status $status"
