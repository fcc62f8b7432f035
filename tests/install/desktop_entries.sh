#!/usr/bin/env bash
# The installed desktop entries pass desktop-file-validate without an error,
# a warning or a hint, and their icons are installed in the hicolor theme.
#
#   desktop_entries.sh DESKTOP-FILE-VALIDATE PREFIX
set -euo pipefail
validate=$1 prefix=$2
entries=("$prefix"/share/applications/*.desktop "$prefix"/etc/xdg/autostart/*.desktop)
((${#entries[@]} == 2)) || { echo "FAIL: expected 2 desktop entries: ${entries[*]}" >&2; exit 1; }
failed=0
for entry in "${entries[@]}"; do
  [[ -f $entry ]] || { echo "FAIL: no $entry" >&2; failed=1; continue; }
  said=$("$validate" "$entry" 2>&1) || true
  if [[ -n $said ]]; then
    echo "FAIL: $said" >&2
    failed=1
  fi
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [[ -f $prefix/share/icons/hicolor/scalable/apps/$icon.svg ]] || {
    echo "FAIL: $entry: no icon $icon in the hicolor theme" >&2
    failed=1
  }
done
exit $failed
