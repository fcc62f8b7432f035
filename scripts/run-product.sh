#!/usr/bin/env bash
# Runs the product on the simulated printer: a demo environment (simulated
# printer, status service, spooler queue, registry), the Vigilor host that
# shows the printer status windows, and the Vantrel for the demo queue. When
# the Vantrel ends, or on Ctrl-C, the host and the environment are stopped.
#
#   scripts/run-product.sh          (installed: vantrel-demo)
#   scripts/run-product.sh --help   prints this
#
# The environment lives in a new folder under ${XDG_RUNTIME_DIR:-/tmp}; its
# name is printed, and the logs and pid files stay there. Without a display
# ($DISPLAY and $WAYLAND_DISPLAY empty) the windows are drawn offscreen
# (OV_UI=offscreen, unless OV_UI is set already) and pictures of them go to
# the folder's "screenshots". The programs come from $OV_BUILD_DIR/bin
# (default: build/bin of this checkout or, for the copy installed in
# PREFIX/lib/orvo/scripts and started as "vantrel-demo", the installed
# programs beside it). The exit status is the Vantrel's.
set -euo pipefail

if [[ ${1:-} == --help || ${1:-} == -h ]]; then
  echo "usage: $(basename "$0")"
  echo "Runs the Vantrel and the Printer Status Window on a simulated printer until the Vantrel ends."
  exit 0
fi

QUEUE="Orvo 7730cx Color Printer PCL6"

here=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)
default_build="$here/../build"
[[ -x $here/../bin/ovtb27z ]] && default_build="$here/.."
export OV_BUILD_DIR="${OV_BUILD_DIR:-$default_build}"
bin="$OV_BUILD_DIR/bin"

say() { echo "run-product: $*"; }
die() {
  echo "run-product: $*" >&2
  exit 2
}

for p in ovtb27z vigilor-host; do
  [[ -x $bin/$p ]] || die "$bin/$p is missing: build the project first"
done

base="${XDG_RUNTIME_DIR:-/tmp}"
[[ -d $base ]] || base=/tmp
dir=$(mktemp -d "$base/ov-demo.XXXXXX") || die "cannot create a folder under $base"
say "demo environment in $dir"

host_pid=
vantrel_pid=
env_started=0

# Ends a child: TERM, up to 10 s to go, then KILL.
# shellcheck disable=SC2317  # called from the exit trap
stop_child() {
  local pid=$1 i
  [[ -n $pid ]] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# shellcheck disable=SC2317  # the exit trap
cleanup() {
  trap - EXIT INT TERM HUP
  stop_child "$vantrel_pid"
  stop_child "$host_pid"
  if ((env_started)); then
    "$here/demo-env" stop "$dir" >/dev/null 2>&1 || true
  fi
  say "stopped; logs in $dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# demo-env prints "export OVROOT=DIR" when everything runs.
env_started=1
"$here/demo-env" start "$dir" >"$dir/demo-env.log" 2>&1 || {
  cat "$dir/demo-env.log" >&2
  die "the demo environment did not start"
}
export OVROOT=$dir

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  export OV_UI="${OV_UI:-offscreen}"
  export OV_SCREENSHOT_DIR="$dir/screenshots"
  mkdir -p "$OV_SCREENSHOT_DIR"
  say "no display (DISPLAY and WAYLAND_DISPLAY are empty): running with OV_UI=$OV_UI;" \
    "screenshots go to $OV_SCREENSHOT_DIR"
fi

"$bin/vigilor-host" </dev/null >"$dir/vigilor-host.log" 2>&1 &
host_pid=$!
echo "$host_pid" >"$dir/vigilor-host.pid"

say "starting the Vantrel for \"$QUEUE\""
"$bin/ovtb27z" "/P:$QUEUE" </dev/null &
vantrel_pid=$!
echo "$vantrel_pid" >"$dir/ovtb27z.pid"

# Waiting in the shell (not in the foreground) lets the traps run at once.
status=0
wait "$vantrel_pid" || status=$?
vantrel_pid=
say "the Vantrel ended ($status)"
exit "$status"
