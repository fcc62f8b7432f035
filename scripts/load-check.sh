#!/usr/bin/env bash
# Runs the whole suite five times over (ctest --repeat until-fail:5) while two
# busy loops ("yes > /dev/null") keep both cores of the machine loaded, as
# other builds do on a shared machine, then lists each test program's slowest
# run of one of its tests. Timed tests must hold here: a test waits for what it
# checks, never for a time. Usage:
#   scripts/load-check.sh           the default build
#   scripts/load-check.sh tsan      any preset with tests
# The ctest log and the table go to <build folder>/load-check.log and
# <build folder>/load-check.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash scripts/build.sh "$preset"
# The build folder: the test programs live in its tests/ folder.
build=$(ctest --preset "$preset" --show-only=json-v1 | python3 -c '
import json, os, sys
print(os.path.dirname(os.path.dirname(json.load(sys.stdin)["tests"][0]["command"][0])))')

load=()
for _ in 1 2; do
  yes >/dev/null &
  load+=($!)
done
trap 'kill "${load[@]}" 2>/dev/null || true' EXIT
echo "load-check: two busy loops (${load[*]}); the suite runs five times over"

status=0
ctest --preset "$preset" --repeat until-fail:5 2>&1 | tee "$build/load-check.log" || status=$?
kill "${load[@]}" 2>/dev/null || true

ctest --preset "$preset" --show-only=json-v1 >"$build/load-check-tests.json"
python3 - "$build/load-check-tests.json" "$build/load-check.log" <<'EOF' | tee "$build/load-check.txt"
# Each test program's slowest run of one of its tests (passed or not), from the log.
import json, os, re, sys
tests = json.load(open(sys.argv[1]))["tests"]
program = {t["name"]: os.path.basename(t["command"][0]) for t in tests if t.get("command")}
slowest = {}
runs = {}
line = re.compile(r"Test\s+#\d+: (.+?) \.{2,}\s*\**(\w+)\s+([\d.]+) sec")
for text in open(sys.argv[2], errors="replace"):
    m = line.search(text)
    if not m or m.group(1) not in program:
        continue
    p = program[m.group(1)]
    runs[p] = runs.get(p, 0) + 1
    seconds = float(m.group(3))
    if seconds >= slowest.get(p, (0.0, ""))[0]:
        slowest[p] = (seconds, m.group(1))
print(f"{'test program':24} {'runs':>5} {'slowest':>9}  test")
for p in sorted(slowest):
    seconds, name = slowest[p]
    print(f"{p:24} {runs[p]:>5} {seconds:>8.2f}s  {name}")
EOF
exit $status
