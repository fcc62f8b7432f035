#!/usr/bin/env bash
# The status service's installed systemd user unit passes systemd-analyze
# verify without a word (it warns about unknown keys and still succeeds).
#
#   user_unit.sh SYSTEMD-ANALYZE PREFIX
set -euo pipefail
analyze=$1 prefix=$2
unit=$prefix/lib/systemd/user/vigilor-service.service
[[ -f $unit ]] || { echo "FAIL: no $unit" >&2; exit 1; }
said=$("$analyze" verify --man=no "$unit" 2>&1) || { echo "FAIL: $said" >&2; exit 1; }
[[ -z $said ]] || { echo "FAIL: $said" >&2; exit 1; }
