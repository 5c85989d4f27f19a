#!/usr/bin/env bash
# Byte-for-byte comparison of two builds of the converters: a change made for
# speed must leave every output exactly as it was.
#
# Usage: bench/compare.sh reference-dir candidate-dir [input ...]
#   Each directory holds a wp2qlx and a qlx2wp binary. Every input is
#   converted by both builds, each in an empty directory of its own with
#   /e; the output document, standard output, standard error, the exit status
#   and the rewritten font definition file must be identical. Inputs ending
#   in .qlx or .txt, or found under a directory named *qlx2wp*, go to qlx2wp,
#   all others to wp2qlx. A directory given as an input stands for the files
#   in it.
#   Without inputs: the WordPerfect corpus (good and bad files), the bundled
#   examples, the fuzzing seeds and, when present, the benchmark documents and
#   the corpora grown by `make fuzz`.
# Environment: COMPARE_JOBS parallel conversions (default: number of CPUs).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
ref=$(cd "${1:?usage: bench/compare.sh reference-dir candidate-dir [input ...]}" && pwd)
new=$(cd "${2:?usage: bench/compare.sh reference-dir candidate-dir [input ...]}" && pwd)
shift 2

inputs=("$@")
if [ ${#inputs[@]} -eq 0 ]; then
  for d in "$root/tests/corpus/wp5" "$root/tests/corpus/bad" "$root/examples" \
    "$root/fuzz/corpus/fuzz_wp2qlx" "$root/fuzz/corpus/fuzz_qlx2wp" \
    "$root/build-fuzz/corpus/fuzz_wp2qlx" "$root/build-fuzz/corpus/fuzz_qlx2wp"; do
    [ -d "$d" ] && inputs+=("$d")
  done
  for f in "$root"/build-bench/bench-data/doc-{1,10}mb.{wp,qlx}; do
    [ -f "$f" ] && inputs+=("$f")
  done
fi

list=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$list" "$work"' EXIT
for i in "${inputs[@]}"; do
  if [ -d "$i" ]; then
    find "$(cd "$i" && pwd)" -maxdepth 1 -type f ! -name '*.def' ! -name '*.cpp' ! -name '*.sh' \
      ! -name '*.md' -print
  else
    echo "$(cd "$(dirname "$i")" && pwd)/$(basename "$i")"
  fi
done >"$list"

export ref new work
compare_one() {
  local input=$1 prog out
  case $input in
    *.qlx | *.txt | *qlx2wp*) prog=qlx2wp out=out.wp ;;
    *) prog=wp2qlx out=out.qlx ;;
  esac
  local tag
  tag=$(printf '%s' "$input" | md5sum | cut -c1-16)
  for side in ref new; do
    local dir=$work/$tag.$side bin
    [ $side = ref ] && bin=$ref/$prog || bin=$new/$prog
    mkdir -p "$dir"
    cp "$input" "$dir/in"
    (cd "$dir" && { timeout 60 "$bin" in "$out" /e </dev/null >stdout 2>stderr; echo $? >status; } || true)
    rm -f "$dir/in"
  done
  if ! diff -r "$work/$tag.ref" "$work/$tag.new" >/dev/null; then
    echo "DIFFERS: $prog $input"
    diff -r "$work/$tag.ref" "$work/$tag.new" | head -5
    return 1
  fi
  rm -rf "$work/$tag.ref" "$work/$tag.new"
}
export -f compare_one

count=$(wc -l <"$list")
echo "comparing $count inputs ..." >&2
if tr '\n' '\0' <"$list" | xargs -0 -n 1 -P "${COMPARE_JOBS:-$(nproc)}" bash -c 'compare_one "$1"' _; then
  echo "all $count inputs give identical results"
else
  echo "some inputs differ" >&2
  exit 1
fi
