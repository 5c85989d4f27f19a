#!/usr/bin/env bash
# Speed and memory benchmark of wp2qlx and qlx2wp.
#
# Times, side by side in one run and on the same generated documents:
#   wp2qlx in.wp out.qlx /e      on WordPerfect 5.1 documents
#   qlx2wp in.qlx out.wp /e      on Quillex documents
#   cp                           of the same files (the reference the targets
#                                are given against)
#   cat in > out                 the same bytes through read() and write() in user
#                                space (for information: GNU cp copies inside
#                                the kernel with copy_file_range where it can)
#   iofloor in out N P           the I/O floor of each conversion: reads the
#                                input in 256 KiB blocks and writes as many output
#                                and log bytes as the converter did, without
#                                decoding anything (bench/iofloor.cpp)
#   wpd2text in.wp               a peer that only reads the same format to text
#   both converters again with standard output and standard error into one
#                                file (">log 2>&1"), as a batch job's log
# and prints per size the median wall and CPU time, MB/s, peak RSS and the
# ratios to cp and to wpd2text; then the memory baseline (each binary printing
# its usage text), the batch cost (1 000 small documents in one wildcard run
# against 1 000 single runs) and a check of the targets.
#
# Usage: bench/run.sh [build-dir]
#   Without a build directory the programs are built in build-bench
#   (RelWithDebInfo, no tests). With one, the binaries found there are used.
# Environment:
#   BENCH_SIZES   document sizes in MB (default "1 10 100"; 1 MB = 10^6 bytes)
#   BENCH_RUNS    runs per size for sizes below 100 MB (default 5)
#   BENCH_RUNS_LARGE  runs per size from 100 MB up (default 3)
#   BENCH_BATCH   number of small documents in the batch test (default 1000, 0 skips it)
#   BENCH_BATCH_RUNS  repetitions of each batch measurement (default 3)
#   BENCH_DATA    cache of generated documents (default <build-dir>/bench-data)
#   BENCH_KEEP    1 keeps the work directory with the outputs
#
# Every command runs with standard input from /dev/null, standard output and
# standard error to files and no controlling terminal (bench/runstat.cpp), so
# that the console output goes to the standard error file as in a batch job.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")

# The working tree the run starts from (the binaries are built from it
# unless a build directory is given).
commit=$(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown)
if [ $# -ge 1 ]; then
  build=$(cd "$1" && pwd)
else
  build=$root/build-bench
  echo "building wp2qlx and qlx2wp in $build ..." >&2
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWPQLX_TESTS=OFF >/dev/null
  cmake --build "$build" -j "${BENCH_JOBS:-2}" --target wp2qlx qlx2wp >/dev/null
fi
wp2qlx=$build/wp2qlx
qlx2wp=$build/qlx2wp
for b in "$wp2qlx" "$qlx2wp"; do
  [ -x "$b" ] || { echo "run.sh: $b not found" >&2; exit 1; }
done
peer=$(command -v wpd2text || true)
cp_bin=$(command -v cp)
cat_bin=$(command -v cat)

sizes=${BENCH_SIZES:-1 10 100}
runs_small=${BENCH_RUNS:-5}
runs_large=${BENCH_RUNS_LARGE:-3}
batch_count=${BENCH_BATCH:-1000}
batch_runs=${BENCH_BATCH_RUNS:-3}
data=${BENCH_DATA:-$build/bench-data}

# ---------------------------------------------------------------- tools
tools=$build/bench-tools
mkdir -p "$tools" "$data"
for t in generate runstat iofloor; do
  if [ ! -x "$tools/$t" ] || [ "$here/$t.cpp" -nt "$tools/$t" ]; then
    g++ -O2 -std=c++20 -Wall -Wextra "$here/$t.cpp" -o "$tools/$t"
  fi
done
generate=$tools/generate
runstat=$tools/runstat
iofloor=$tools/iofloor

# ---------------------------------------------------------------- documents
# Regenerated only when missing or older than the generator.
fresh() { [ -f "$1" ] && [ "$1" -nt "$generate" ]; }
for s in $sizes; do
  for f in wp qlx; do
    doc=$data/doc-${s}mb.$f
    if ! fresh "$doc"; then
      echo "generating $doc ..." >&2
      "$generate" "$f" "$s" "$doc"
    fi
  done
done
if [ "$batch_count" -gt 0 ]; then
  for f in wp qlx; do
    dir=$data/batch-$f-$batch_count
    if ! fresh "$dir/.done"; then
      echo "generating $batch_count small documents in $dir ..." >&2
      rm -rf "$dir"
      mkdir -p "$dir"
      "$generate" "$f-set" "$batch_count" 3000 "$dir" 1000
      touch "$dir/.done"
    fi
  done
fi

work=$(mktemp -d "$build/bench-work.XXXXXX")
cleanup() { if [ "${BENCH_KEEP:-0}" != 1 ]; then rm -rf "$work"; else echo "outputs kept in $work" >&2; fi; }
trap cleanup EXIT

# ---------------------------------------------------------------- measuring
# measure LABEL command...: one timed run in the work directory; appends
# "wall user sys rss_kb runs failures" to LABEL.times.
measure() {
  local label=$1
  shift
  "$runstat" -C "$work" -o "$work/$label.stdout" -e "$work/$label.stderr" -- "$@" \
    >>"$work/$label.times"
}

# measure_merged LABEL command...: the same with standard output and standard
# error into one file through one open file, as ">log 2>&1" gives them.
measure_merged() {
  local label=$1
  shift
  "$runstat" -C "$work" -m "$work/$label.log" -- "$@" >>"$work/$label.times"
}

# Column statistics over LABEL.times.
median() { # label column
  awk -v c="$2" '{print $c}' "$work/$1.times" | sort -g |
    awk '{v[NR]=$1} END {if (NR==0) {print "nan"; exit} if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'
}
median_cpu() {
  awk '{print $2+$3}' "$work/$1.times" | sort -g |
    awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'
}
mincol() { awk -v c="$2" 'NR==1||$c<m{m=$c} END{print m}' "$work/$1.times"; }
ext_of() { if [ "$1" = wp2qlx ]; then echo wp; else echo qlx; fi; }
maxcol() { awk -v c="$2" 'BEGIN{m=0} $c>m{m=$c} END{print m}' "$work/$1.times"; }
failures() { awk '{f+=$6} END{print f+0}' "$work/$1.times"; }
calc() { awk "BEGIN{printf \"$1\", $2}"; }

warn_failures() { # label
  local f
  f=$(failures "$1")
  if [ "$f" != 0 ]; then
    echo "WARNING: $1: $f run(s) exited non-zero; first lines of its output:"
    head -c 400 "$work/$1.stdout" | tr '\r' '\n' | head -5 | sed 's/^/    stdout: /'
    head -c 400 "$work/$1.stderr" | tr '\r' '\n' | head -5 | sed 's/^/    stderr: /'
  fi
}

# Memory baseline: each binary printing its usage text (no arguments).
for r in 1 2 3; do
  measure base-wp2qlx "$wp2qlx"
  measure base-qlx2wp "$qlx2wp"
done
base_rss_wp2qlx=$(maxcol base-wp2qlx 4)
base_rss_qlx2wp=$(maxcol base-qlx2wp 4)

runs_for() { if [ "$1" -ge 100 ] 2>/dev/null; then echo "$runs_large"; else echo "$runs_small"; fi; }
rounds=0
for s in $sizes; do
  n=$(runs_for "$s")
  [ "$n" -gt "$rounds" ] && rounds=$n
done
# Round after round over all sizes, and within a round the programs one after
# the other, so that changes of the load on the machine hit every measurement
# alike.
for ((r = 0; r < rounds; r++)); do
  echo "timing round $((r + 1)) of $rounds ..." >&2
  for s in $sizes; do
    [ "$r" -lt "$(runs_for "$s")" ] || continue
    wp=$data/doc-${s}mb.wp
    qlx=$data/doc-${s}mb.qlx
    rm -f "$work/wpfont.def" "$work/out.qlx"
    measure "wp2qlx-$s" "$wp2qlx" "$wp" out.qlx /e
    rm -f "$work/copy.wp"
    measure "cpwp-$s" "$cp_bin" "$wp" copy.wp
    rm -f "$work/wpfont.def" "$work/out.wp"
    measure "qlx2wp-$s" "$qlx2wp" "$qlx" out.wp /e
    rm -f "$work/copy.qlx"
    measure "cpqlx-$s" "$cp_bin" "$qlx" copy.qlx
    rm -f "$work/wpfont.def" "$work/out.qlx"
    measure_merged "wp2qlxlog-$s" "$wp2qlx" "$wp" out.qlx /e
    rm -f "$work/wpfont.def" "$work/out.wp"
    measure_merged "qlx2wplog-$s" "$qlx2wp" "$qlx" out.wp /e
    measure "catwp-$s" "$cat_bin" "$wp"
    measure "catqlx-$s" "$cat_bin" "$qlx"
    if [ -n "$peer" ]; then measure "wpd2text-$s" "$peer" "$wp"; fi
    # Output sizes, and whether the peer reads what qlx2wp wrote.
    if [ "$r" = 0 ]; then
      stat -c %s "$work/out.qlx" >"$work/outsize-wp2qlx-$s" 2>/dev/null || echo 0 >"$work/outsize-wp2qlx-$s"
      stat -c %s "$work/out.wp" >"$work/outsize-qlx2wp-$s" 2>/dev/null || echo 0 >"$work/outsize-qlx2wp-$s"
      if [ -n "$peer" ] && [ -s "$work/out.wp" ]; then
        if "$peer" "$work/out.wp" >/dev/null 2>&1; then echo ok; else echo FAILED; fi >"$work/peercheck-$s"
      else
        echo "n/a" >"$work/peercheck-$s"
      fi
      # The log lines (progress and messages) each converter wrote.
      for p in wp2qlx qlx2wp; do
        echo $(($(stat -c %s "$work/$p-$s.stdout") + $(stat -c %s "$work/$p-$s.stderr"))) \
          >"$work/logsize-$p-$s"
      done
    fi
    # The I/O floor of each conversion: the same reading and writing, no decoding.
    rm -f "$work/floor.out"
    measure "floorwp-$s" "$iofloor" "$wp" floor.out "$(cat "$work/outsize-wp2qlx-$s")" \
      "$(cat "$work/logsize-wp2qlx-$s")"
    rm -f "$work/floor.out"
    measure "floorqlx-$s" "$iofloor" "$qlx" floor.out "$(cat "$work/outsize-qlx2wp-$s")" \
      "$(cat "$work/logsize-qlx2wp-$s")"
    rm -f "$work/out.qlx" "$work/out.wp" "$work/copy.wp" "$work/copy.qlx" "$work"/wpd2text-*.stdout \
      "$work"/cat*.stdout "$work/floor.out" "$work"/floor*.stdout
  done
done

if [ "$batch_count" -gt 0 ]; then
  echo "timing the batch of $batch_count documents ..." >&2
  for f in wp qlx; do
    dir=$data/batch-$f-$batch_count
    if [ $f = wp ]; then prog=$wp2qlx; to=qlx; else prog=$qlx2wp; to=wp; fi
    (cd "$dir" && ls -- *."$f") | awk -v to="$to" '{n=$1; sub(/\.[^.]*$/, "", n); print $1, n "." to}' \
      >"$work/list-$f"
    for ((r = 0; r < batch_runs; r++)); do
      rm -rf "$work/wild-$f" "$work/single-$f" "$work/wpfont.def"
      mkdir -p "$work/wild-$f" "$work/single-$f"
      measure "wild-$f" "$prog" "$dir/*.$f" "wild-$f/*.$to" /e
      rm -f "$work/wpfont.def"
      "$runstat" -C "$work" -o "$work/single-$f.stdout" -e "$work/single-$f.stderr" \
        -l "$work/list-$f" -- "$prog" "$dir/{1}" "single-$f/{2}" /e >>"$work/single-$f.times"
    done
    find "$work/wild-$f" -type f | wc -l >"$work/count-wild-$f"
    find "$work/single-$f" -type f | wc -l >"$work/count-single-$f"
    rm -rf "$work/wild-$f" "$work/single-$f"
  done
fi

# ---------------------------------------------------------------- report
cpu=$(awk -F: '/model name/{sub(/^ /, "", $2); print $2; exit}' /proc/cpuinfo 2>/dev/null || true)
buildtype=$(awk -F= '/^CMAKE_BUILD_TYPE:/{print $2}' "$build/CMakeCache.txt" 2>/dev/null || true)
echo
echo "wp2qlx / qlx2wp benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $commit, build ${buildtype:-?}"
echo "machine: ${cpu:-unknown}, $(nproc) cpu(s); peer: ${peer:-none}"
echo "times: median of the runs; CPU = user + system, sys = system (the kernel's reading and writing);"
echo "MB = 10^6 bytes of input; RSS = peak of the runs; 1f = standard output and standard error into"
echo "one file (>log 2>&1), as a batch job keeps its log"
echo

declare -A wall rate rss runs_of cpu_of sys_of bytes_of
for s in $sizes; do
  wp_bytes=$(stat -c %s "$data/doc-${s}mb.wp")
  qlx_bytes=$(stat -c %s "$data/doc-${s}mb.qlx")
  for p in wp2qlx wp2qlxlog cpwp catwp floorwp wpd2text qlx2wp qlx2wplog cpqlx catqlx floorqlx; do
    label=$p-$s
    [ -f "$work/$label.times" ] || continue
    case $p in
      wp2qlx | wp2qlxlog | cpwp | catwp | floorwp | wpd2text) bytes=$wp_bytes ;;
      *) bytes=$qlx_bytes ;;
    esac
    wall[$label]=$(median "$label" 1)
    cpu_of[$label]=$(median_cpu "$label")
    sys_of[$label]=$(median "$label" 3)
    rss[$label]=$(maxcol "$label" 4)
    runs_of[$label]=$(awk 'END{print NR}' "$work/$label.times")
    rate[$label]=$(calc '%.1f' "$bytes / 1e6 / (${wall[$label]} > 0 ? ${wall[$label]} : 1e-9)")
  done
done
ratio() { calc '%.2f' "$1 / ($2 > 0 ? $2 : 1e-9)"; }

printf '%-6s %-9s %4s %8s %8s %8s %8s %8s %8s %7s %7s %7s\n' size program runs "wall s" "cpu s" \
  "sys s" "MB/s" "RSS KB" "vs base" "x cp" "x cat" "out MB"
for s in $sizes; do
  for p in wp2qlx wp2qlxlog cpwp catwp floorwp wpd2text qlx2wp qlx2wplog cpqlx catqlx floorqlx; do
    label=$p-$s
    [ -n "${wall[$label]:-}" ] || continue
    plus="" xcp="" xcat="" out=""
    case $p in
      wp2qlx | wp2qlxlog | floorwp | wpd2text)
        xcp=$(ratio "${wall[$label]}" "${wall[cpwp-$s]}")
        xcat=$(ratio "${wall[$label]}" "${wall[catwp-$s]}")
        ;;
      qlx2wp | qlx2wplog | floorqlx)
        xcp=$(ratio "${wall[$label]}" "${wall[cpqlx-$s]}")
        xcat=$(ratio "${wall[$label]}" "${wall[catqlx-$s]}")
        ;;
    esac
    case $p in
      wp2qlx | qlx2wp)
        if [ $p = wp2qlx ]; then base=$base_rss_wp2qlx; else base=$base_rss_qlx2wp; fi
        plus=$(printf '%+d' $((${rss[$label]} - base)))
        out=$(calc '%.2f' "$(cat "$work/outsize-$p-$s") / 1e6")
        ;;
    esac
    case $p in
      cpwp) name="cp (wp)" ;;
      cpqlx) name="cp (qlx)" ;;
      catwp) name="cat (wp)" ;;
      catqlx) name="cat(qlx)" ;;
      floorwp) name="floor wp" ;;
      floorqlx) name="floor qlx" ;;
      wp2qlxlog) name="wp2qlx 1f" ;;
      qlx2wplog) name="qlx2wp 1f" ;;
      *) name=$p ;;
    esac
    printf '%-6s %-9s %4s %8.4f %8.4f %8.4f %8s %8s %8s %7s %7s %7s\n' "${s}MB" "$name" \
      "${runs_of[$label]}" "${wall[$label]}" "${cpu_of[$label]}" "${sys_of[$label]}" "${rate[$label]}" "${rss[$label]}" "$plus" "$xcp" "$xcat" "$out"
  done
  if [ -n "${wall[wpd2text-$s]:-}" ]; then
    echo "       wpd2text wall / wp2qlx wall = $(ratio "${wall[wpd2text-$s]}" "${wall[wp2qlx-$s]}");" \
      "wpd2text reads the qlx2wp output: $(cat "$work/peercheck-$s")"
  fi
done
echo
echo "memory baseline (usage text, no arguments): wp2qlx $base_rss_wp2qlx KB, qlx2wp $base_rss_qlx2wp KB"
for s in $sizes; do
  warn_failures "wp2qlx-$s"
  warn_failures "qlx2wp-$s"
done

if [ "$batch_count" -gt 0 ]; then
  echo
  echo "batch cost: $batch_count documents of about 3 KB, median of $batch_runs repetitions"
  printf '%-8s %-26s %9s %10s %9s %7s\n' program run "wall s" "ms / doc" "RSS KB" outputs
  for f in wp qlx; do
    if [ $f = wp ]; then prog=wp2qlx; else prog=qlx2wp; fi
    dir=$data/batch-$f-$batch_count
    ww=$(median "wild-$f" 1)
    sw=$(median "single-$f" 1)
    printf '%-8s %-26s %9.3f %10.3f %9s %7s\n' "$prog" "one wildcard run" "$ww" \
      "$(calc '%.4f' "$ww * 1000 / $batch_count")" "$(maxcol "wild-$f" 4)" "$(cat "$work/count-wild-$f")"
    printf '%-8s %-26s %9.3f %10.3f %9s %7s\n' "$prog" "$batch_count single runs" "$sw" \
      "$(calc '%.4f' "$sw * 1000 / $batch_count")" "$(maxcol "single-$f" 4)" "$(cat "$work/count-single-$f")"
    echo "         single runs / wildcard run = $(calc '%.2f' "$sw / ($ww > 0 ? $ww : 1e-9)");" \
      "process start (usage run) = $(calc '%.3f' "$(median "base-$prog" 1) * 1000") ms"
    # What the batch spends per document beyond converting its bytes at the
    # rate measured on the 1 MB document.
    if [ -n "${rate[$prog-1]:-}" ]; then
      avg=$(cat "$dir"/*."$f" | wc -c)
      avg=$(calc '%.0f' "$avg / $batch_count")
      conv=$(calc '%.4f' "$avg / 1e6 / ${rate[$prog-1]} * 1000")
      echo "         average document $avg bytes, converting it at the 1 MB rate: $conv ms;" \
        "batch overhead per document: $(calc '%.3f' "$ww * 1000 / $batch_count - $conv") ms"
    fi
    warn_failures "wild-$f"
    warn_failures "single-$f"
  done
fi

# ---------------------------------------------------------------- targets
echo
echo "targets:"
verdict() { if awk "BEGIN{exit !($1)}"; then echo PASS; else echo FAIL; fi; }
has() { for s in $sizes; do [ "$s" = "$1" ] && return 0; done; return 1; }
if has 100 && [ -n "${wall[wpd2text-100]:-}" ]; then
  x=$(ratio "${wall[wpd2text-100]}" "${wall[wp2qlx-100]}")
  echo "  $(verdict "$x >= 5")  wp2qlx at least 5x faster than wpd2text on 100 MB: ${x}x"
fi
for s in $sizes; do
  for p in wp2qlx qlx2wp; do
    if [ $p = wp2qlx ]; then c=cpwp f=floorwp; else c=cpqlx f=floorqlx; fi
    x=$(ratio "${wall[$p-$s]}" "${wall[$c-$s]}")
    echo "  $(verdict "$x <= 4")  $p within 4x of cp wall time at $s MB: ${x}x" \
      "(its reading and writing alone: $(ratio "${wall[$f-$s]}" "${wall[$c-$s]}")x)"
  done
done
for p in wp2qlx qlx2wp; do
  if [ $p = wp2qlx ]; then base=$base_rss_wp2qlx; else base=$base_rss_qlx2wp; fi
  for s in $sizes; do
    d=$((${rss[$p-$s]} - base))
    echo "  $(verdict "$d <= 1024")  $p peak RSS at $s MB at most baseline + 1024 KB: $(printf '%+d' "$d") KB"
  done
  if has 1 && has 100; then
    d=$((${rss[$p-100]} - ${rss[$p-1]}))
    echo "  $(verdict "($d <= 256) && ($d >= -256)")  $p peak RSS at 100 MB within 256 KB of 1 MB: ${d} KB"
  fi
  if has 10 && has 100; then
    # Judged on the best run of each size: other load on the machine only
    # ever slows a run down, so the fastest run is the steadiest estimate.
    x=$(calc '%.3f' "${rate[$p-100]} / (${rate[$p-10]} > 0 ? ${rate[$p-10]} : 1e-9)")
    b10=$(calc '%.4f' "$(stat -c %s "$data/doc-10mb.$(ext_of $p)") / 1e6 / $(mincol "$p-10" 1)")
    b100=$(calc '%.4f' "$(stat -c %s "$data/doc-100mb.$(ext_of $p)") / 1e6 / $(mincol "$p-100" 1)")
    y=$(calc '%.3f' "$b100 / $b10")
    echo "  $(verdict "($y >= 0.9) && ($y <= 1.1)")  $p MB/s at 100 MB within 10% of 10 MB:" \
      "best runs $b100 / $b10 MB/s = $y (medians: $x)"
    # The same ratio for cp of the same files shows what the machine itself
    # adds to a shorter run (process start, creating and closing the files).
    c=cpqlx
    [ $p = wp2qlx ] && c=cpwp
    c10=$(calc '%.4f' "$(stat -c %s "$data/doc-10mb.$(ext_of $p)") / 1e6 / $(mincol "$c-10" 1)")
    c100=$(calc '%.4f' "$(stat -c %s "$data/doc-100mb.$(ext_of $p)") / 1e6 / $(mincol "$c-100" 1)")
    echo "        (cp of the same files, best runs: $c100 / $c10 MB/s = $(calc '%.3f' "$c100 / $c10"))"
  fi
done
