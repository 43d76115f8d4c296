#!/usr/bin/env bash
# The manual pages and the bash completion made from the command table: a page for the program
# and for every command --help lists, each rendering without a warning, and completions of
# commands, options, option values, parameter names and the workspace's sets.
set -euo pipefail
bin=$1
share=$(cd "$(dirname "$bin")" && pwd)/share
fail() { echo "manual_and_completion: $*"; exit 1; }

commands=$("$bin" --help | sed -n 's/^\(Usage:\)\? *vortanx \([a-z][a-z]*\).*/\2/p' | sort -u)
[[ -n $commands ]] || fail "no commands in --help"
for page in vortanx $(sed 's/^/vortanx-/' <<<"$commands"); do
  file="$share/man/man1/$page.1"
  [[ -f $file ]] || fail "no manual page $page(1)"
  warnings=$(groff -man -Tutf8 -ww -z "$file" 2>&1)
  [[ -z $warnings ]] || fail "$page(1): $warnings"
  text=$(MANWIDTH=100 man -l "$file" 2>&1 | col -b)
  grep -q "^NAME" <<<"$text" || fail "$page(1) renders as: $text"
done
# A command's page holds its options as its --help names them.
sweep=$(MANWIDTH=100 man -l "$share/man/man1/vortanx-sweep.1" 2>/dev/null | col -b)
grep -q -- '--max-rows N' <<<"$sweep" || fail "vortanx-sweep(1) has no --max-rows: $sweep"

ws=$(mktemp -d)
trap 'rm -rf "$ws"' EXIT
"$bin" init "$ws/demo" >/dev/null
"$bin" set HALF --from PDEFAULT TimeSpan=50 --dir "$ws/demo" >/dev/null
cd "$ws"
# shellcheck source=/dev/null
source "$share/bash-completion/vortanx"
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vortanx 2>/dev/null
  echo "${COMPREPLY[*]}"
}
while IFS='|' read -r words expected; do
  read -ra line <<<"$words"
  [[ $words == *' ' ]] && line+=("")
  got=$(complete_words "${line[@]}")
  [[ $got == "$expected" ]] || fail "'$words' completes to '$got', not '$expected'"
done <<'CASES'
vortanx sw|sweep
vortanx par|params
vortanx sweep --va|--vary
vortanx sweep PDEFAULT --vary VB|VBank=
vortanx tolerance PDEFAULT --vary Hard|HardeningExponent=
vortanx run --dir demo |HALF PDEFAULT
vortanx plot X --units E|English
vortanx plot X --set |1 2 3 4 all
vortanx solve X --target defor|deformation_mm=
vortanx set NEW CB|CBank=
vortanx report --sweep a.csv --x Th|Thickness
vortanx init de|demo
vortanx run PDEFAULT --jobs |
CASES

# zsh: the file registers the completion through bashcompinit and offers the same candidates
# (zsh matches them against the word typed itself).
command -v zsh >/dev/null || fail "zsh is not installed (scripts/deps.sh installs it)"
said=$(zsh -f -c "autoload -U compinit && compinit -u -D
  source '$share/zsh/_vortanx'
  print -r -- \"comps: \${_comps[vortanx]}\"
  setopt ksharrays
  COMP_WORDS=(vortanx sweep PDEFAULT --vary VB); COMP_CWORD=4; _vortanx_bash
  print -r -- \"vary: \${COMPREPLY[*]}\"
  COMP_WORDS=(vortanx run --dir demo P); COMP_CWORD=4; _vortanx_bash
  print -r -- \"sets: \${COMPREPLY[*]}\"" 2>&1)
grep -qx "comps: _bash_complete -F _vortanx_bash" <<<"$said" || fail "zsh: $said"
grep -q "^vary: .*VBank=" <<<"$said" || fail "zsh: $said"
grep -q "^sets: .*HALF" <<<"$said" || fail "zsh: $said"
