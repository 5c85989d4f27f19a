#!/usr/bin/env bash
# Runs the end-to-end tests with every start of wp2qlx and qlx2wp under
# valgrind's memcheck: memory errors or definitely lost blocks in any run fail.
#
#   tests/valgrind.sh [build-dir]     (default build-valgrind, built here)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-valgrind}
# Dynamically linked: memcheck watches the heap by replacing malloc in the
# shared C library, which a static program does not load.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWPQLX_STATIC=OFF >/dev/null || exit 2
cmake --build "$build" -j "$(nproc)" --target wp2qlx qlx2wp e2e_tests >/dev/null || exit 2

logs=$(mktemp -d)
chmod 1777 "$logs"
restore() {
  for p in wp2qlx qlx2wp; do
    [ -f "$logs/$p.real" ] && cp -p "$logs/$p.real" "$build/$p"
  done
}
trap restore EXIT
for p in wp2qlx qlx2wp; do
  cp -p "$build/$p" "$logs/$p.real"
  cat >"$build/$p" <<WRAP
#!/bin/sh
exec valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \\
  --log-file=$logs/log.$p.%p $logs/$p.real "\$@"
WRAP
  chmod +x "$build/$p"
done

mkdir -p "$logs/cwd"
# The terminal runs under tmux wait for the screen a fixed time, which a
# program under valgrind does not keep; they run in the plain test suite.
(cd "$logs/cwd" && WPQLX_UNDER_VALGRIND=1 "$build/tests/e2e_tests" --gtest_brief=1 \
  --gtest_filter='-ShellTerminal.*:FontsScreenTmux.*:FaultsLossTmux.*' </dev/null)
tests=$?
restore
trap - EXIT

runs=$(find "$logs" -name 'log.*' | wc -l)
reports=$(find "$logs" -name 'log.*' -size +0)
echo "valgrind: $runs program runs"
status=0
if [ -n "$reports" ]; then
  echo "valgrind reported errors or leaks:"
  for f in $reports; do echo "== $f"; cat "$f"; done
  status=1
fi
[ "$tests" -eq 0 ] || status=1
rm -rf "$logs"
exit $status
