#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
install_packages "${BUILD_PACKAGES[@]}" libgtest-dev libbenchmark-dev
cmake --preset default >/dev/null
cmake --build --preset default --target vorbel67
exec build/bin/vorbel67
