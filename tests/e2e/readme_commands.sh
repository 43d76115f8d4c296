#!/usr/bin/env bash
# The README's list of commands is what `vortanx --help` prints, line for line; the install
# step it gives puts a program that runs in PREFIX/bin.
set -euo pipefail
bin=$1
src=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The block after the line that introduces the list, up to its closing fence.
awk '/^The commands, as `vortanx --help` lists them/ { found = 1; next }
     found && /^```$/ { if (inside) exit; inside = 1; next }
     inside' "$src/README.md" >"$out/readme"
"$bin" --help | sed '/^$/,$d' >"$out/help"
[[ -s "$out/readme" ]] || { echo "no command list found in README.md"; exit 1; }
diff -u "$out/readme" "$out/help" || { echo "README.md's command list differs from --help"; exit 1; }

build=$(dirname "$bin")
if [[ -f "$build/cmake_install.cmake" ]]; then
  cmake --install "$build" --prefix "$out/prefix" >/dev/null
  [[ $("$out/prefix/bin/vortanx" --version) == "vortanx 2.0.0" ]]
fi
echo ok
