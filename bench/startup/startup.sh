#!/usr/bin/env bash
# Start-up of the Vantrel against the simulated printer: how long from the
# process start until the Printer Information values are shown, and its peak
# memory. Runs each measurement in a fresh demo environment.
#
#   bench/startup/startup.sh [RUNS]        (default 3 runs)
#
# Needs the default build (ovtb27z, ovstartup-probe, the demo environment's
# programs); $OV_BUILD_DIR selects another build folder. The windows are made
# without a display (OV_UI=headless unless set).
#
# What is measured: ovstartup-probe starts the Vantrel and watches its
# top-level windows. The Printer Information page asks for its values with a
# query behind the progress dialog; the values are stored and shown when the
# reply arrives, after which the dialog stays for the exchange's fixed
# 1000 ms closing pause. So "values shown" is the moment the progress dialog
# closed, less those 1000 ms. The query itself contains a fixed 1500 ms pause
# before the reply is read; both fixed pauses are reported apart, and the
# time without them is what the software and the printer take.
set -euo pipefail

runs=${1:-3}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS]" >&2; exit 2; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
export OV_BUILD_DIR="${OV_BUILD_DIR:-$root/build}"
bin="$OV_BUILD_DIR/bin"
QUEUE="Orvo 7730cx Color Printer PCL6"
CLOSE_PAUSE_MS=1000
READ_PAUSE_MS=1500

for p in ovtb27z ovstartup-probe printersim vigilor-service; do
  [[ -x $bin/$p ]] || { echo "startup: $bin/$p is missing: build the default preset first" >&2; exit 2; }
done
export OV_UI="${OV_UI:-headless}"
unset OV_CLOCK_SCALE

work=$(mktemp -d "${TMPDIR:-/tmp}/ov-startup.XXXXXX")
dir=
# shellcheck disable=SC2317  # the exit trap
cleanup() {
  if [[ -n $dir ]]; then "$root/scripts/demo-env" stop "$dir" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "Vantrel start-up against the simulated printer ($runs runs, OV_UI=$OV_UI)"
printf '%-4s %12s %14s %14s %12s %14s %10s\n' run main-window progress-shown progress-closed values-shown without-pauses peak-kB
status=0
for ((i = 1; i <= runs; i++)); do
  dir="$work/run$i"
  "$root/scripts/demo-env" start "$dir" >"$work/env$i.log" 2>&1 || {
    cat "$work/env$i.log" >&2
    exit 2
  }
  log="$work/probe$i.log"
  OVROOT=$dir "$bin/ovstartup-probe" --timeout-ms 30000 "$bin/ovtb27z" "/P:$QUEUE" >"$log" 2>&1 || status=1
  "$root/scripts/demo-env" stop "$dir" >/dev/null 2>&1 || true
  dir=

  main=$(awk '$1 == "window" && $3 == "OVVantrelWndClass" { print $2; exit }' "$log")
  shown=$(awk '$1 == "progress-shown" { print $2 }' "$log")
  closed=$(awk '$1 == "progress-closed" { print $2 }' "$log")
  peak=$(awk '$1 == "peak-rss-kb" { print $2 }' "$log")
  values=-
  bare=-
  if [[ -n $closed ]]; then
    values=$((closed - CLOSE_PAUSE_MS))
    bare=$((values - READ_PAUSE_MS))
  fi
  printf '%-4s %12s %14s %14s %12s %14s %10s\n' "$i" "${main:--}" "${shown:--}" "${closed:--}" \
    "$values" "$bare" "${peak:--}"
done
echo
echo "Times in ms from the Vantrel's process start. values-shown = progress-closed - $CLOSE_PAUSE_MS"
echo "(the exchange's closing pause); without-pauses = values-shown - $READ_PAUSE_MS (the pause"
echo "before the reply is read). peak-kB: VmHWM of the Vantrel once the values are shown."
if ((status)); then
  echo "No progress dialog closed within 30 s in some runs: this build's Vantrel does not (yet)"
  echo "ask for the Printer Information values at start; only main-window and peak-kB are measured."
fi
exit "$status"
