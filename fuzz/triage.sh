#!/usr/bin/env bash
# Groups the saved findings of a target by fault: replays every input under
# <build>/findings/<target>/ and prints, per distinct fault (the sanitizer's
# kind of error and the first frame in the project's sources), how many inputs
# show it and the smallest of them.
#
#   fuzz/triage.sh <target> [build directory]
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: triage.sh <target> [build directory]}
build=${2:-${FUZZ_BUILD:-$root/build-fuzz}}
case $build in /*) ;; *) build=$root/$build ;; esac
bin=$build/$target
findings=$build/findings/$target
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

declare -A count smallest size
for f in "$findings"/crash-* "$findings"/timeout-* "$findings"/oom-* "$findings"/leak-*; do
  [ -f "$f" ] || continue
  out=$(timeout 60 "$bin" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 "$f" 2>&1)
  kind=$(grep -oE 'ERROR: AddressSanitizer: [a-z-]+|runtime error: [^,]*|ERROR: libFuzzer: [a-z-]+|ERROR: LeakSanitizer: [a-z ]+|^fuzz_[a-z0-9_]+: [^:]*' <<<"$out" | head -1)
  frame=$(grep -oE 'in [^ ]+ /work/main/src/[^ ]+|/work/main/src/[^ :]+:[0-9]+' <<<"$out" | head -1)
  [ -n "$kind" ] || kind="no longer fails"
  key="$kind @ ${frame:-?}"
  n=$(stat -c %s "$f")
  count[$key]=$((${count[$key]:-0} + 1))
  if [ -z "${size[$key]:-}" ] || [ "$n" -lt "${size[$key]}" ]; then
    size[$key]=$n
    smallest[$key]=$f
  fi
done

for key in "${!count[@]}"; do
  printf '%4d x  %s\n        smallest: %s (%s bytes)\n' "${count[$key]}" "$key" \
    "${smallest[$key]}" "${size[$key]}"
done
