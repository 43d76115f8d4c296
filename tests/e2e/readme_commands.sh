#!/usr/bin/env bash
# The README's install step, as it stands there, with HOME in a scratch folder: the programs run
# from PREFIX/bin, the material library is in PREFIX/share/vortanx, and Debian's python3
# imports the module after the README's PYTHONPATH line. Nothing is written outside the scratch folder. (The README's and the docs' examples are the
# docs.* tests.) CI runs it as an ordinary user too (who may write the build folder's
# install_manifest.txt, as the owner of a build folder can).
set -euo pipefail
bin=$1
src=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "readme_commands: $*"; exit 1; }

build=$(cd "$(dirname "$bin")" && pwd)
[[ -f "$build/cmake_install.cmake" ]] || { echo "not a CMake build folder: $build"; exit 77; }
block=$(awk '/^```sh$/ { inside = 1; text = ""; next }
             /^```$/ { if (inside && text ~ /cmake --install build/) { printf "%s", text; exit }
                       inside = 0; next }
             inside { text = text $0 "\n" }' "$src/README.md")
[[ -n "$block" ]] || fail "no install step in README.md"
mkdir -p "$out/home" "$out/repo"
ln -s "$build" "$out/repo/build"
# A build without the Python module (the sanitizers' build: a plain python3 cannot load it)
# installs none, and its import is not checked.
module=no
compgen -G "$build/python/vortanx*.so" >/dev/null && module=yes
(cd "$out/repo" && HOME="$out/home" bash -euo pipefail -c "$block
[[ \$(vortanx --version) == 'vortanx 2.0.0' ]] || { echo 'vortanx --version: '; vortanx --version; exit 1; }
if [[ $module == yes ]]; then
  /usr/bin/python3 -c 'import vortanx; print(vortanx.__file__)' >\"$out/module\"
fi
") || fail "the install step failed"
[[ -x "$out/home/.local/libexec/vortanx/vortanx-figures" ]] || fail "no figure program installed"
# The material library the program holds, installed for the user to read.
cmp "$out/home/.local/share/vortanx/materials.csv" "$src/data/materials.csv" ||
  fail "the material library is not installed"
if [[ $module == yes ]]; then
  [[ $(cat "$out/module") == "$out/home/.local/lib/python3/dist-packages/vortanx."*.so ]] ||
    fail "python3 imports the module from $(cat "$out/module")"
fi
echo ok
