#!/usr/bin/env bash
# The material library from the command line: `materials` lists it and shows one entry; `set
# --material` writes the material's values and its card beside the new set, which runs; an
# unknown material is bad usage that lists the library's names and writes nothing; the tables
# of docs/materials.md are what `materials --markdown` prints.
set -euo pipefail
bin=$1
src=$2
source "$src/tests/e2e/lib.sh.inc"
e2e_workspace "$bin"
ws=$E2E_WS
e2e_scratch
out=$E2E_OUT
fail() { echo "$1"; cat "$out/stdout" "$out/err" 2>/dev/null; exit 1; }

"$bin" materials >"$out/stdout"
grep -q "^AA6061-T6   2700     4.01E-08     380  0.002  0.052  0.113         6500  4$" \
  "$out/stdout" || fail "the library listing"
"$bin" materials c11000-o >"$out/stdout"
[[ $(head -1 "$out/stdout") == "C11000-O: Copper C11000 (electrolytic tough pitch), annealed" ]] ||
  fail "one material"

"$bin" set T6 --from PDEFAULT --material aa6061-t6 --dir "$ws" >"$out/stdout"
[[ $(cat "$out/stdout") == "AA6061-T6: changed RHOT 2.8E-08 -> 4.01E-08, Strength 2E+08 -> 3.8E+08, InitialCond 0 -> .002, HardeningExponent .25 -> .052
wrote T6.PAR
wrote T6.MAT" ]] || fail "set --material said"
grep -q '^"T6","Default forming set-up",5000,100,.*,2700,4.01E-08,3.8E+08,.002,.052,' "$ws/T6.PAR" ||
  fail "T6.PAR: $(cat "$ws/T6.PAR")"
[[ $(tr -d '\r' <"$ws/T6.MAT" | grep -v '^#') == "material=AA6061-T6
strain_limit=0.113
D=6500
p=4" ]] || fail "T6.MAT: $(cat "$ws/T6.MAT")"
"$bin" run T6 --dir "$ws" >"$out/stdout" || fail "T6 does not run"

for words in "materials AA7075" "set X --from PDEFAULT --material AA7075 --dir $ws"; do
  status=0
  # shellcheck disable=SC2086
  "$bin" $words >"$out/stdout" 2>"$out/err" || status=$?
  [[ $status == 2 && $(head -1 "$out/err") == *"no material 'AA7075' in the library (it has AA1100-O, AA6061-O,"* ]] ||
    fail "$words: status $status"
done
[[ ! -e "$ws/X.PAR" && ! -e "$ws/X.MAT" ]] || fail "an unknown material wrote a set"

# The block between the two markers (`vortanx materials --markdown` writes it again).
awk '/^<!-- Made by `vortanx materials --markdown`/ { inside = 1; next }
     /^<!-- End of the tables made by the program/ { inside = 0 }
     inside' "$src/docs/materials.md" >"$out/doc"
[[ -s "$out/doc" ]] || fail "no tables made by the program in docs/materials.md"
diff -u "$out/doc" <("$bin" materials --markdown) ||
  fail "docs/materials.md's tables are not what 'vortanx materials --markdown' prints"
