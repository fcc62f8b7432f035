#!/usr/bin/env bash
# The installed tree stands on its own: every link leads somewhere, programs
# and libraries find their libraries inside the prefix and never in the build
# folder, every command starts and has a manual page, the help and data files
# the programs look for beside them are all there, and the desktop entries
# and the status service's unit start programs of the prefix.
#
#   installed_files.sh PREFIX BUILD SOURCE
set -euo pipefail
prefix=$(cd "$1" && pwd -P)
build=$(cd "$2" && pwd -P)
source=$(cd "$3" && pwd -P)
tree=$prefix/lib/orvo
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

broken=$(find "$prefix" -xtype l)
[[ -z $broken ]] || fail "links that lead nowhere: $broken"

# Programs and libraries: RUNPATH relative to their own folder, every library
# found, none of them from the checkout.
elves=0
while IFS= read -r -d '' file; do
  [[ $(head -c 4 "$file") == $'\x7fELF' ]] || continue
  elves=$((elves + 1))
  runpath=$(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
  [[ -z $runpath || $runpath == "\$ORIGIN/../lib" ]] || fail "$file: search path $runpath"
  libs=$(env -u LD_LIBRARY_PATH ldd "$file" 2>&1) || true
  grep -q 'not found' <<<"$libs" && fail "$file: $(grep 'not found' <<<"$libs")"
  grep -qE "$source/|$build/" <<<"$(grep -v "$prefix/" <<<"$libs")" &&
    fail "$file takes libraries from the build: $libs"
done < <(find "$tree" -type f -print0)
((elves >= 10)) || fail "only $elves programs and libraries in $tree"

# Commands: each starts from the prefix (and prints how to use it, some with
# the exit status of a bad command line) and is documented.
for command in "$prefix"/bin/*; do
  name=$(basename "$command")
  said=$(env -u LD_LIBRARY_PATH -u OV_BUILD_DIR "$command" --help 2>&1) || true
  grep -qi '^usage: ' <<<"$said" || fail "$name --help: $said"
  [[ -f $prefix/share/man/man1/$name.1 ]] || fail "$name has no manual page"
done
[[ -x $prefix/bin/vantrel && -x $prefix/bin/ovtb27z && -x $prefix/bin/vantrel-demo ]] ||
  fail "the Vantrel's commands are missing"

# What the build folder gives the programs beside them, the tree gives too.
for folder in help data; do
  missing=$(diff -rq "$build/$folder" "$tree/$folder" 2>&1 | grep -v "\.installed" || true)
  [[ -z $missing ]] || fail "$folder differs from the build: $missing"
done

# The desktop and the user's systemd start programs of the prefix.
for file in "$prefix"/share/applications/*.desktop "$prefix"/etc/xdg/autostart/*.desktop \
  "$prefix"/lib/systemd/user/*.service; do
  [[ -f $file ]] || { fail "no $file"; continue; }
  program=$(sed -n 's/^Exec\(Start\)\?="\?\([^" ]*\).*/\2/p' "$file")
  [[ $program == "$prefix/"* && -x $program ]] || fail "$file starts $program"
done

exit $failed
