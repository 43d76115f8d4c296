#!/usr/bin/env bash
# The install step the README gives puts a program that runs in PREFIX/bin and the material
# library in PREFIX/share/vortanx. (The README's and the docs' examples are the docs.* tests.)
set -euo pipefail
bin=$1
src=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

build=$(dirname "$bin")
if [[ -f "$build/cmake_install.cmake" ]]; then
  cmake --install "$build" --prefix "$out/prefix" >/dev/null
  [[ $("$out/prefix/bin/vortanx" --version) == "vortanx 2.0.0" ]]
  # The material library the program holds, installed for the user to read.
  cmp "$out/prefix/share/vortanx/materials.csv" "$src/data/materials.csv"
fi
echo ok
