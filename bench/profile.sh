#!/usr/bin/env bash
# Profile one program on a generated benchmark document.
#
# Usage: bench/profile.sh [-b build-dir] wp2qlx|qlx2wp [size-MB] [callgrind|perf|strace]
#   size-MB    default 1 (callgrind) or 10 (perf, strace)
#   callgrind  instruction counts per function, with the hottest lines
#   perf       sampled profile, user and kernel (needs perf_event access)
#   strace     system call counts: reads, writes and the log lines on standard error
# The document comes from the cache of bench/run.sh (<build-dir>/bench-data)
# and is generated when missing. Standard output and standard error of the
# program go to files, as in the benchmark. Reports are left in
# <build-dir>/bench-profile/.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$root/build-bench
if [ "${1:-}" = -b ]; then
  build=$(cd "$2" && pwd)
  shift 2
fi
prog=${1:?usage: bench/profile.sh [-b build-dir] wp2qlx|qlx2wp [size-MB] [callgrind|perf|strace]}
tool=${3:-callgrind}
size=${2:-}
if [ -z "$size" ]; then
  if [ "$tool" = callgrind ]; then size=1; else size=10; fi
fi
case $prog in
  wp2qlx) in_ext=wp out_ext=qlx ;;
  qlx2wp) in_ext=qlx out_ext=wp ;;
  *) echo "profile.sh: wp2qlx or qlx2wp" >&2; exit 2 ;;
esac
bin=$build/$prog
[ -x "$bin" ] || { echo "profile.sh: $bin not found (run bench/run.sh or build it)" >&2; exit 1; }

data=${BENCH_DATA:-$build/bench-data}
tools=$build/bench-tools
mkdir -p "$data" "$tools"
if [ ! -x "$tools/generate" ] || [ "$here/generate.cpp" -nt "$tools/generate" ]; then
  g++ -O2 -std=c++20 "$here/generate.cpp" -o "$tools/generate"
fi
doc=$data/doc-${size}mb.$in_ext
if [ ! -f "$doc" ] || [ "$tools/generate" -nt "$doc" ]; then
  "$tools/generate" "$in_ext" "$size" "$doc"
fi

out=$build/bench-profile
mkdir -p "$out"
cd "$out"
rm -f wpfont.def "out.$out_ext"
base=$prog-${size}mb
case $tool in
  callgrind)
    valgrind --tool=callgrind --callgrind-out-file="$base.callgrind" \
      "$bin" "$doc" "out.$out_ext" /e >"$base.stdout" 2>"$base.stderr" </dev/null
    callgrind_annotate --auto=yes "$base.callgrind" >"$base.annotated" 2>/dev/null
    callgrind_annotate "$base.callgrind" 2>/dev/null | sed -n '/PROGRAM TOTALS/,$p' | head -30
    echo "annotated source: $out/$base.annotated"
    ;;
  perf)
    perf record -F 10000 -g -o "$base.perf" "$bin" "$doc" "out.$out_ext" /e \
      >"$base.stdout" 2>"$base.stderr" </dev/null
    perf report -i "$base.perf" --stdio --no-children --sort dso 2>/dev/null | grep -E '^ +[0-9]' | head -6
    echo
    perf report -i "$base.perf" --stdio --no-children -g none --percent-limit 1 2>/dev/null |
      grep -E '^ +[0-9]' | head -30
    echo "report: perf report -i $out/$base.perf"
    ;;
  strace)
    strace -c -o "$base.strace" "$bin" "$doc" "out.$out_ext" /e \
      >"$base.stdout" 2>"$base.stderr" </dev/null
    head -12 "$base.strace"
    ;;
  *)
    echo "profile.sh: callgrind, perf or strace" >&2
    exit 2
    ;;
esac
rm -f "out.$out_ext"
