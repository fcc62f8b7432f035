#!/usr/bin/env bash
# Installs the build folder into a fresh prefix, as a user does:
#   install_tree.sh CMAKE BUILD PREFIX
set -euo pipefail
cmake=$1 build=$2 prefix=$3
rm -rf "$prefix"
mkdir -p "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || {
  cat "$prefix.log" >&2
  echo "FAIL: cmake --install $build --prefix $prefix" >&2
  exit 1
}
