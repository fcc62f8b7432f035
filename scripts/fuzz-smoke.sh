#!/usr/bin/env bash
# Builds the libFuzzer targets of the "fuzz" preset (clang, ASan, UBSan) into
# build-fuzz/ and runs each one for a few seconds over its seed corpus. Fails
# on a crash, a sanitizer report or a target that does not build.
#
# The targets are every ov_fuzzer() of the build, wherever it is declared: the
# configure step lists them with their folders in build-fuzz/fuzz/targets.txt.
# A target's seed corpus is fuzz/<target>/corpus/ or, when there is none,
# corpus/ beside the CMakeLists.txt that declares it; a target without one
# starts from nothing. Only the fuzz targets (and what they link) are built.
#
#   scripts/fuzz-smoke.sh            every target, FUZZ_SECONDS (default 10) each
#   scripts/fuzz-smoke.sh NAME...    only these targets
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-10}
jobs=${FUZZ_JOBS:-2}

if ! command -v clang++ >/dev/null; then
  echo "fuzz-smoke: clang++ is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi

echo "fuzz-smoke: configuring build-fuzz"
cmake --preset fuzz >/dev/null

# Targets declared with ov_fuzzer(NAME ...), with their folders.
declare -A folder_of=()
while read -r name dir; do
  [ -n "$name" ] && folder_of[$name]=$dir
done <build-fuzz/fuzz/targets.txt

if (($#)); then
  targets=("$@")
  for t in "${targets[@]}"; do
    [ -n "${folder_of[$t]:-}" ] || { echo "fuzz-smoke: no fuzz target $t" >&2; exit 1; }
  done
else
  targets=("${!folder_of[@]}")
fi
if ((${#targets[@]} == 0)); then
  echo "fuzz-smoke: no fuzz targets"
  exit 0
fi
mapfile -t targets < <(printf '%s\n' "${targets[@]}" | sort)

echo "fuzz-smoke: building ${targets[*]}"
cmake --build build-fuzz --target "${targets[@]}" -j "$jobs"

status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in "${targets[@]}"; do
  bin=build-fuzz/fuzz/$t
  if [ ! -x "$bin" ]; then
    echo "fuzz-smoke: $t was not built" >&2
    status=1
    continue
  fi
  corpus=fuzz/$t/corpus
  [ -d "$corpus" ] || corpus=${folder_of[$t]}/corpus
  # New inputs go to a scratch folder; the seed corpus in the tree stays as it is.
  mkdir -p "$work/$t"
  args=("$work/$t")
  [ -d "$corpus" ] && args+=("$corpus")
  echo "fuzz-smoke: $t for ${seconds}s over ${args[*]:1}"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
       UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
       "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
              -artifact_prefix="$work/$t-" -print_final_stats=0 "${args[@]}" \
              >"$work/$t.log" 2>&1; then
    echo "fuzz-smoke: $t FAILED" >&2
    tail -n 60 "$work/$t.log" >&2
    for a in "$work/$t"-*; do
      [ -e "$a" ] && mkdir -p build-fuzz/artifacts && cp "$a" build-fuzz/artifacts/ &&
        echo "fuzz-smoke: input kept as build-fuzz/artifacts/$(basename "$a")" >&2
    done
    status=1
  elif grep -qE 'runtime error:|ERROR: (Address|Undefined)Sanitizer' "$work/$t.log"; then
    echo "fuzz-smoke: $t reported:" >&2
    grep -E -A20 'runtime error:|ERROR: (Address|Undefined)Sanitizer' "$work/$t.log" | head -n 60 >&2
    status=1
  else
    echo "fuzz-smoke: $t ok ($(grep -oE '#[0-9]+' "$work/$t.log" | tail -n 1 | tr -d '#') runs)"
  fi
done
exit $status
