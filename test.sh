#!/usr/bin/env bash
# Installs what is missing, builds once and runs every test. Usage:
#   ./test.sh           the default build
#   ./test.sh asan      the same suite under AddressSanitizer and UBSan
#   ./test.sh tsan      the same suite under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")"
preset=${1:-default}
bash scripts/build.sh "$preset"
status=0
if [ "$preset" = default ] && [ -x scripts/fuzz-smoke.sh ]; then
  bash scripts/fuzz-smoke.sh || status=$?
fi
ctest --preset "$preset" -j "$(nproc)" || status=$?
exit $status
