#!/bin/sh
# Converts the bundled sample documents in both directions into <build>/demo
# in express mode (no banner, no font screen): every WordPerfect document
# examples/*.wp to Quillex and every Quillex document examples/*.qlx to
# WordPerfect, with a copy of examples/wpfont.def as the font definition file.
# Then shows each result in a readable form.
set -e
build=${1:-build}
demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo"
cp examples/wpfont.def "$demo/wpfont.def"


for doc in examples/*.wp examples/*.qlx; do
  [ -f "$doc" ] || continue
  name=$(basename "$doc")
  case "$doc" in
    *.wp) program=wp2qlx out="$demo/${name%.wp}.qlx" ;;
    *.qlx) program=qlx2wp out="$demo/${name%.qlx}.wp" ;;
  esac
  echo "== $program $doc $out $demo/wpfont.def /e"
  "$build/$program" "$doc" "$out" "$demo/wpfont.def" /e </dev/null >"$demo/$name.log" 2>&1
  case "$out" in
    *.qlx)
      echo "-- $out, its lines with control bytes as ^X:"
      LC_ALL=C cat -v "$out" | sed 's/\^M$//'
      ;;
    *.wp)
      if command -v wpd2text >/dev/null 2>&1; then
        echo "-- $out as read back by wpd2text:"
        wpd2text "$out"
      else
        echo "-- $out written ($(wc -c <"$out") bytes); install libwpd-tools to read it back here"
      fi
      ;;
  esac
  echo
done
echo "The results are in $demo:"
ls -l "$demo"
