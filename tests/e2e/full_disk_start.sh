#!/usr/bin/env bash
# The interactive program on a full disk: it cannot write DEFAULT.SET at start, shows the fatal
# alert and ends with status 1 and one line on standard error that names the file and the
# failure. The full disk is a small tmpfs of the test's own, mounted in a mount namespace of its
# own so nothing outlives the test; that needs root, as CI runs the tests. Elsewhere the test is
# skipped (exit status 77).
set -euo pipefail
bin=$1

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/disk"
if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: a full disk of the test's own needs root and a mount namespace"
  exit 77
fi
unshare --mount sh -c 'mount -t tmpfs -o size=4k probe "$1"' sh "$dir/disk" ||
  { echo "full_disk_start: no tmpfs in a mount namespace of its own, as root"; exit 1; }
printf 'Enter\n' >"$dir/script"  # ends the fatal alert

# Inside the namespace: a 64 KiB tmpfs, a workspace on it, then the disk filled to the last byte.
set +e
unshare --mount bash -c '
  set -e
  mount -t tmpfs -o size=64k vortanx-full "$1/disk"
  "$2" init "$1/disk" >/dev/null
  head -c 1000000 /dev/zero >"$1/disk/FILLER" 2>/dev/null || true
  "$2" --headless --script "$1/script" --dir "$1/disk" 2>"$1/stderr"
' bash "$dir" "$bin"
status=$?
set -e

want="vortanx: ended by a fatal error: Cannot write DEFAULT.SET: Disk full"
if [[ $status -ne 1 || $(cat "$dir/stderr") != "$want" ]]; then
  echo "status $status (want 1), standard error:"
  cat "$dir/stderr"
  echo "(want: $want)"
  exit 1
fi
echo "ok"
