#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test: the unit
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, bounded fuzz runs,
# then the whole suite (rules, framework, real-window tests, soaks, benchmarks).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

# The window tests need an X server: start one when there is none.
if [ -z "${DISPLAY:-}" ]; then
  display_file=$(mktemp)
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset 5>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$display_file"' EXIT
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  [ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -n 1 "$display_file")
  xdpyinfo >/dev/null 2>&1 || { echo "cannot reach Xvfb on $DISPLAY" >&2; exit 1; }
fi

jobs=$(nproc)

echo "== Sanitizer build"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs" -LE 'e2e|bench' --timeout 900

echo "== Fuzzing"
FUZZ_WORKERS=$jobs fuzz/run.sh 100000

echo "== Build and full suite"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default --timeout 900
