#!/usr/bin/env bash
# The installed manual pages format without a warning from groff or man
# (read from the prefix's man folder, so that a page that includes another
# finds it there).
#
#   man_pages.sh PREFIX
set -euo pipefail
cd "$1/share/man"
failed=0
for page in man1/*.1; do
  said=$({ groff -man -z -ww -K utf8 "$page" 2>&1 >/dev/null || echo "groff failed"; }
    { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || echo "man failed"; })
  if [[ -n $said ]]; then
    echo "FAIL: $page: $said" >&2
    failed=1
  fi
done
exit $failed
