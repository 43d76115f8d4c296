#!/bin/bash
# A sweep in a terminal shows its progress line; Ctrl+C (SIGINT) stops it with status 130 and
# leaves no CSV file, not even a partial or temporary one.
set -euo pipefail
source "$2/tests/e2e/lib.sh.inc"
e2e_workspace "$1"

e2e_start "$1" sweep PDEFAULT --vary VBank=3000:5000:100000 --vary CBank=90,100 --jobs 2 \
  --csv OUT.CSV --dir "$E2E_WS"
e2e_wait_for " rows, " 20
e2e_wait_for " s left" 20
e2e_signal INT
e2e_wait_exit 130 20
if [[ -e "$E2E_WS/OUT.CSV" ]] || compgen -G "$E2E_WS/.vortanx-*" >/dev/null; then
  echo "a CSV file was left behind:"; ls -la "$E2E_WS"; exit 1
fi
echo "ok"
