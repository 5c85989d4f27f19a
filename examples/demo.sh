#!/bin/sh
# Converts the bundled sample documents in both directions into <build>/demo:
# every WordPerfect document examples/*.wp to Quillex, every Quillex document
# examples/*.qlx to WordPerfect, in express mode (no banner, no font screen),
# with the font definition file kept in the demo directory.
set -e
build=${1:-build}
demo="$build/demo"
mkdir -p "$demo"
converted=0
for doc in examples/*.wp examples/*.qlx; do
  [ -f "$doc" ] || continue
  name=$(basename "$doc")
  case "$doc" in
    *.wp) program=wp2qlx out="$demo/${name%.wp}.qlx" ;;
    *.qlx) program=qlx2wp out="$demo/${name%.qlx}.wp" ;;
  esac
  echo "$program $doc -> $out"
  "$build/$program" "$doc" "$out" "$demo/wpfont.def" /e </dev/null
  echo
  converted=$((converted + 1))
done
if [ "$converted" -eq 0 ]; then
  echo "No sample documents in examples/ yet: nothing converted."
  exit 0
fi
echo "The results are in $demo:"
ls -l "$demo"
