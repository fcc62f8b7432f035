#!/usr/bin/env bash
# Builds the product and runs it on the built-in simulated printer.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh default
if [ -x scripts/run-product.sh ]; then
  exec bash scripts/run-product.sh "$@"
fi
echo "Built:"
find build/bin build/lib -maxdepth 1 -type f -perm -u+x -printf '  %p\n' | sort
