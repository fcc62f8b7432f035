#!/usr/bin/env bash
# Start-up of the Vantrel against the simulated printer, opened on a page:
# how long from the process start until the page's values are shown, what
# the page costs beyond the fixed pauses of its read, and the peak memory.
# Runs each measurement in a fresh demo environment.
#
#   bench/startup/startup.sh [RUNS] [PAGE...]    (default 3 runs, pages 103 109)
#
# A PAGE is a dialog id of the page table below; the Vantrel is started as a
# user opens that page: ovtb27z "/G:Orvo 7730cx /T:<tab> /D:<page>".
#
# Needs the default build (ovtb27z, ovstartup-probe, the demo environment's
# programs); $OV_BUILD_DIR selects another build folder. The windows are made
# without a display (OV_UI=headless unless set).
#
# What is measured: ovstartup-probe starts the Vantrel and watches its
# top-level windows. A page asks for its values with a query behind the
# progress dialog (a page with the auto power-off timer asks twice: whether
# the printer has the timer, then its settings, 3000 ms apart). Each query
# contains a fixed 1500 ms pause before the reply is read, and its dialog
# stays for a fixed 1000 ms closing pause after the reply was taken. The
# 3000 ms pause before a second query starts when the first reply is taken,
# so the first dialog's closing pause passes within it. "Values shown" is the
# moment the last progress dialog closed, less its closing pause, and the
# page's cost is the time from the main window's appearance to "values shown"
# without the fixed pauses in between: what the main window, the page, the
# engine, the status service and the printer take.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

# The pages the bench opens: dialog id -> tab, and how many queries its read makes.
declare -A PAGE_TAB=([103]=0 [105]=0 [106]=0 [109]=1 [110]=1 [111]=1 [113]=1 [114]=1 [115]=1 [116]=1 [117]=1)
declare -A PAGE_QUERIES=([103]=1 [105]=1 [106]=1 [109]=2 [110]=1 [111]=1 [113]=1 [114]=1 [115]=1 [116]=1 [117]=1)
PAGE_NAMES="${!PAGE_TAB[*]}"

runs=3
if [[ $# -gt 0 && $1 =~ ^[1-9][0-9]*$ ]]; then
  runs=$1
  shift
fi
pages=("$@")
[[ ${#pages[@]} -gt 0 ]] || pages=(103 109)
for page in "${pages[@]}"; do
  [[ -n ${PAGE_TAB[$page]+set} ]] || {
    echo "usage: $0 [RUNS] [PAGE...]   (pages: $PAGE_NAMES)" >&2
    exit 2
  }
done

export OV_BUILD_DIR="${OV_BUILD_DIR:-$root/build}"
bin="$OV_BUILD_DIR/bin"
MODEL="Orvo 7730cx"
CLOSE_PAUSE_MS=1000
READ_PAUSE_MS=1500
PHASE_PAUSE_MS=3000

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

status=0
for page in "${pages[@]}"; do
  tab=${PAGE_TAB[$page]}
  queries=${PAGE_QUERIES[$page]}
  # The pauses between the main window and the values: every query's read
  # pause, and before each later query the phase pause.
  fixed=$((queries * READ_PAUSE_MS + (queries - 1) * PHASE_PAUSE_MS))
  echo "Page $page (/T:$tab /D:$page, $queries queries, $fixed ms of fixed pauses;" \
    "$runs runs, OV_UI=$OV_UI)"
  printf '%-4s %12s %14s %15s %12s %10s %10s\n' run main-window progress-shown progress-closed \
    values-shown page-cost peak-kB
  for ((i = 1; i <= runs; i++)); do
    dir="$work/page$page-run$i"
    "$root/scripts/demo-env" start "$dir" >"$work/env.log" 2>&1 || {
      cat "$work/env.log" >&2
      exit 2
    }
    log="$work/probe-$page-$i.log"
    OVROOT=$dir "$bin/ovstartup-probe" --timeout-ms 60000 --exchanges "$queries" \
      "$bin/ovtb27z" "/G:$MODEL /T:$tab /D:$page" >"$log" 2>&1 || status=1
    "$root/scripts/demo-env" stop "$dir" >/dev/null 2>&1 || true
    dir=

    main=$(awk '$1 == "window" && $3 == "OVVantrelWndClass" { print $2; exit }' "$log")
    shown=$(awk '$1 == "progress-shown" { print $2; exit }' "$log")
    closed=$(awk '$1 == "progress-closed" { n++; t = $2 } END { if (n) print t }' "$log")
    nclosed=$(awk '$1 == "progress-closed" { n++ } END { print n + 0 }' "$log")
    peak=$(awk '$1 == "peak-rss-kb" { print $2 }' "$log")
    values=-
    cost=-
    if [[ -n $closed && $nclosed -ge $queries && -n $main ]]; then
      values=$((closed - CLOSE_PAUSE_MS))
      cost=$((values - main - fixed))
    fi
    printf '%-4s %12s %14s %15s %12s %10s %10s\n' "$i" "${main:--}" "${shown:--}" "${closed:--}" \
      "$values" "$cost" "${peak:--}"
  done
  echo
done
echo "Times in ms from the Vantrel's process start. progress-shown: the first query's dialog;"
echo "progress-closed: the last one's. values-shown = progress-closed - $CLOSE_PAUSE_MS (the closing"
echo "pause); page-cost = values-shown - main-window - the page's fixed pauses (per query"
echo "$READ_PAUSE_MS ms before the reply is read, and $PHASE_PAUSE_MS ms before each later query)."
echo "peak-kB: VmHWM of the Vantrel once the values are shown."
if ((status)); then
  echo "Not every progress dialog closed within 60 s in some runs: those runs measure only"
  echo "main-window and peak-kB."
fi
exit "$status"
