#!/usr/bin/env bash
# Builds the reference commit named in bench/reference-commit and compares
# its programs with a build of the current tree (bench/compare.sh) over the
# WordPerfect corpus, the bundled examples and the fuzzing seeds: a change
# that is meant to leave every output as it was must show no difference.
#
# Usage: bench/compare-reference.sh [candidate-build-dir]   (default: build)
# The reference is built in <root>/build-reference, once per commit. When a
# change is meant to alter output, the reference commit moves to the commit
# that changes it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
candidate=${1:-$root/build}
commit=$(tr -d '[:space:]' <"$here/reference-commit")
ref=$root/build-reference

if ! git -C "$root" cat-file -e "$commit^{commit}" 2>/dev/null; then
  echo "compare-reference.sh: the reference commit $commit (bench/reference-commit) is not in" \
    "this repository; a shallow clone lacks it: fetch the full history (git fetch --unshallow)" >&2
  exit 2
fi
for prog in wp2qlx qlx2wp; do
  [ -x "$candidate/$prog" ] || { echo "compare-reference.sh: $candidate/$prog not built" >&2; exit 2; }
done

if [ "$(cat "$ref/commit" 2>/dev/null)" != "$commit" ]; then
  rm -rf "$ref"
  mkdir -p "$ref/src"
  git -C "$root" archive "$commit" | tar -x -C "$ref/src"
  cmake -S "$ref/src" -B "$ref/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWPQLX_TESTS=OFF \
    -DWPQLX_WERROR=OFF >/dev/null
  cmake --build "$ref/build" -j "${JOBS:-$(nproc)}" --target wp2qlx qlx2wp >/dev/null
  echo "$commit" >"$ref/commit"
fi

bash "$here/compare.sh" "$ref/build" "$candidate" \
  "$root/tests/corpus/wp5" "$root/tests/corpus/bad" "$root/examples" \
  "$root/fuzz/corpus/fuzz_wp2qlx" "$root/fuzz/corpus/fuzz_qlx2wp"
