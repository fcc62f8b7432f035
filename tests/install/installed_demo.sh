#!/usr/bin/env bash
# The demo from an installed tree, as ./run.sh runs it from the build folder:
# PREFIX/bin/vantrel-demo, headless, starts the simulated printer, the status
# service, the Vigilor host and the Vantrel, all from PREFIX and none of them
# reaching into the checkout or the build folder; the Vantrel opens its main
# window on the simulated printer's queue, ends cleanly when told to, and
# nothing is left running.
#
#   installed_demo.sh PREFIX BUILD SOURCE
set -euo pipefail
prefix=$(cd "$1" && pwd -P)
build=$(cd "$2" && pwd -P)
source=$(cd "$3" && pwd -P)

runtime=$(mktemp -d "${TMPDIR:-/tmp}/ov-installed-demo.XXXXXX")
out=$runtime/vantrel-demo.out
demo_pid=
dir=
declare -A pids=()

fail() {
  echo "FAIL: $*" >&2
  [[ -f $out ]] && sed 's/^/  | /' "$out" >&2
  exit 1
}

# Whatever happens, the programs of this run end and the folder goes.
# shellcheck disable=SC2317  # the exit trap
cleanup() {
  local pid f
  [[ -n $demo_pid ]] && kill -KILL "$demo_pid" 2>/dev/null
  if [[ -n $dir ]]; then
    for f in "$dir"/*.pid; do
      [[ -f $f ]] && pids[$(basename "$f" .pid)]=$(<"$f")
    done
  fi
  for pid in "${pids[@]}"; do
    # Only the programs of this run: a pid may have been reused since.
    [[ $pid =~ ^[0-9]+$ && $(readlink -f "/proc/$pid/exe" 2>/dev/null) == "$prefix/"* ]] &&
      kill -KILL "$pid" 2>/dev/null
  done
  rm -rf "$runtime"
}
trap cleanup EXIT

# Waits up to 30 s for a command to succeed.
eventually() {
  local i
  for ((i = 0; i < 300; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# A process that runs (a zombie nobody reaped yet does not).
running() {
  local state
  state=$(awk '{ sub(/.*\) /, ""); print $1 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n $state && $state != Z ]]
}
ended() { ! running "$1"; }

# Nothing of the program runs from the checkout or the build folder: its
# program file and every file it maps lie inside the prefix.
from_prefix() {
  local name=$1 pid=$2 exe stray
  exe=$(readlink -f "/proc/$pid/exe")
  [[ $exe == "$prefix/"* ]] || fail "$name runs $exe, not a program of $prefix"
  stray=$(awk '{ print $6 }' "/proc/$pid/maps" | sort -u |
    grep -E "^($source|$build)/" | grep -v "^$prefix/" || true)
  [[ -z $stray ]] || fail "$name maps files outside $prefix: $stray"
}

cd "$runtime"
env -u OV_BUILD_DIR -u OVROOT -u LD_LIBRARY_PATH -u OV_SCREENSHOT_DIR \
  XDG_RUNTIME_DIR="$runtime" DISPLAY= WAYLAND_DISPLAY= OV_UI=headless \
  "$prefix/bin/vantrel-demo" </dev/null >"$out" 2>&1 &
demo_pid=$!

eventually grep -q 'starting the Vantrel' "$out" || fail "vantrel-demo did not start the Vantrel"
dir=$(sed -n 's/^run-product: demo environment in //p' "$out")
[[ $(dirname "$dir") == "$runtime" ]] || fail "the demo folder is not under XDG_RUNTIME_DIR"
eventually test -s "$dir/ovtb27z.pid" || fail "no pid of the Vantrel"
vantrel=$(<"$dir/ovtb27z.pid")
eventually bash -c "[[ \$(readlink /proc/$vantrel/exe) == */ovtb27z ]]" ||
  fail "the Vantrel did not start"

# The main window is up: the process owns a top-level window (it then
# answers other processes on its window socket) and has bound the status
# manager library of the tree.
eventually test -S "$dir/run/ui/$vantrel.sock" || fail "the Vantrel shows no window"
eventually grep -q "$prefix/lib/orvo/lib/libovsrm.so" "/proc/$vantrel/maps" ||
  fail "the Vantrel did not load the status manager library of $prefix"
for name in printersim vigilor-service vigilor-host ovtb27z; do
  pid=$(<"$dir/$name.pid")
  pids[$name]=$pid
  running "$pid" || fail "$name does not run"
  from_prefix "$name" "$pid"
done
grep -q 'MessageBox\[' "$out" && fail "the Vantrel reported a problem"
# A command started through its link in PREFIX/bin, as the desktop starts
# them, finds the status manager library of the tree and reads the printer.
said=$(env -u LD_LIBRARY_PATH OVROOT="$dir" "$prefix/bin/ovsrmctl" get \
  "Orvo 7730cx Color Printer PCL6" PrinterExtStatus 2>&1) ||
  fail "ovsrmctl from $prefix/bin cannot read the printer: $said"

# The Vantrel is told to end, as when its window closes: it ends with 0 and
# the script stops everything else.
kill -TERM "$vantrel"
status=0
wait "$demo_pid" || status=$?
demo_pid=
((status == 0)) || fail "vantrel-demo ended with $status"
grep -q 'the Vantrel ended (0)' "$out" || fail "the Vantrel did not end cleanly"
grep -q 'stopped; logs in' "$out" || fail "vantrel-demo did not stop the environment"
for name in "${!pids[@]}"; do
  eventually ended "${pids[$name]}" || fail "$name still runs"
done
grep -q 'MessageBox\[' "$out" && fail "the Vantrel reported a problem"
echo "the demo ran from $prefix"
