#!/usr/bin/env bash
# Builds the libFuzzer targets of both converters and runs each for a while.
#
#   fuzz/run.sh [seconds] [target...]
#
# seconds: run time per target (default: $FUZZ_SECONDS, else 60). Targets: all
# by default (fuzz_wp2qlx fuzz_qlx2wp fuzz_wp2qlx_fontfile fuzz_qlx2wp_fontfile
# fuzz_batch). Environment: FUZZ_BUILD (build directory, default build-fuzz),
# FUZZ_JOBS (build jobs, default 2), CXX/CC (default clang++/clang), FUZZ_NO_BUILD
# (set: run what is built; for several runs at once over one build directory,
# build first, since two builds in one directory would trip over each other).
#
# Every target first replays its stored regressions (fuzz/regressions/<target>/),
# then fuzzes from its seeds: fuzz/corpus/<target>/, the test fixtures and the
# shared corpus of real documents, and its working corpus in the build
# directory, which grows from run to run. For each target one line gives the
# executions per second and libFuzzer's coverage (cov: edges, ft: features).
# A crash, a sanitizer report, a leak, a timeout or running out of memory is a
# finding: its input is saved under <build>/findings/<target>/ and the script
# exits non-zero once all targets have run.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${FUZZ_SECONDS:-60}}
[ $# -gt 0 ] && shift
build=${FUZZ_BUILD:-$root/build-fuzz}
case $build in /*) ;; *) build=$root/$build ;; esac
jobs=${FUZZ_JOBS:-2}
all_targets=(fuzz_wp2qlx fuzz_qlx2wp fuzz_wp2qlx_fontfile fuzz_qlx2wp_fontfile fuzz_batch)
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all_targets[@]}"); fi
shared=$root/tests/corpus

if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "run.sh: seconds must be a positive whole number, not '$seconds'" >&2
  exit 2
fi

if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DCMAKE_C_COMPILER="${CC:-clang}" >/dev/null || exit 2
  cmake --build "$build" -j "$jobs" --target "${targets[@]}" || exit 2
fi

# Seeds of one target, gathered as links in one directory (libFuzzer reads
# every file of a corpus directory; the shared corpus also holds text dumps
# that only some targets want).
gather_seeds() {
  local target=$1 dir=$2
  rm -rf "$dir"
  mkdir -p "$dir"
  local files=()
  [ -d "$root/fuzz/corpus/$target" ] && files+=("$root/fuzz/corpus/$target"/*)
  case $target in
    fuzz_wp2qlx)
      files+=("$shared"/wp5/* "$shared"/bad/* "$shared"/bad/wp6/*)
      while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$root/tests" -type f \
        \( -iname '*.wp' -o -iname '*.wpd' -o -iname '*.wp5' -o -iname '*.wp50' \
        -o -iname '*.wp51' \) -print0 2>/dev/null)
      ;;
    fuzz_qlx2wp)
      # Plain text is a valid input too: the text dumps of the shared corpus.
      files+=("$shared"/wp5/*.txt "$shared"/bad/wp6/*.txt)
      while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$root/tests" "$root/examples" \
        -type f \( -iname '*.qlx' -o -iname '*.txt' \) -print0 2>/dev/null)
      ;;
    fuzz_wp2qlx_fontfile | fuzz_qlx2wp_fontfile)
      files+=("$root/fuzz/corpus/fontfile"/*)
      while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$root/tests" "$root/examples" \
        -type f -iname '*.def' -print0 2>/dev/null)
      ;;
  esac
  local i=0 f
  for f in "${files[@]}"; do
    [ -f "$f" ] && [ -s "$f" ] || continue
    case $target:$f in fuzz_wp2qlx:*.txt) continue ;; esac
    ln -s "$f" "$dir/$i-$(basename "$f")"
    i=$((i + 1))
  done
}

# Stacks for undefined-behaviour reports too; leaks are checked at every input.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}

status=0
summary=()
mkdir -p "$build/logs"
for target in "${targets[@]}"; do
  bin=$build/$target
  work=$build/corpus/$target
  seeds=$build/seeds/$target
  findings=$build/findings/$target
  log=$build/logs/$target.log
  mkdir -p "$work" "$findings"
  gather_seeds "$target" "$seeds"
  options=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -close_fd_mask=1
    -artifact_prefix="$findings/" -print_final_stats=1)
  case $target in
    fuzz_wp2qlx | fuzz_qlx2wp) options+=(-max_len=65536) ;;
    fuzz_batch) options+=(-max_len=512) ;;
    *) options+=(-max_len=8192) ;;
  esac
  dict=$root/fuzz/dict/$target.dict
  [ -f "$dict" ] && options+=(-dict="$dict")

  # Stored regressions: every input once; any of them failing is a finding.
  regressions=$root/fuzz/regressions/$target
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    if ! (cd "$build" && "$bin" "${options[@]}" -runs=1 "$regressions"/*) >"$log.regressions" 2>&1; then
      echo "$target: a stored regression fails again (log: $log.regressions)"
      status=1
    fi
  fi

  (cd "$build" && "$bin" "${options[@]}" -max_total_time="$seconds" "$work" "$seeds") >"$log" 2>&1
  rc=$?
  line=$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")
  execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $rc -eq 0 ]; then
    result="ok"
  else
    result="FINDING (exit $rc): $(ls -t "$findings" | head -1) - see $log"
    status=1
  fi
  summary+=("$(printf '%-22s %6s exec/s  %9s runs  cov: %-6s ft: %-6s %s' "$target" \
    "${execs:-?}" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$result")")
  echo "${summary[-1]}"
done

echo
echo "Fuzzing, $seconds s per target:"
printf '  %s\n' "${summary[@]}"
exit $status
