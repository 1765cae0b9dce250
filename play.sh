#!/usr/bin/env bash
# Installs what the game needs, builds the game alone and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
install_packages "${BUILD_PACKAGES[@]}"
cmake --preset play >/dev/null
cmake --build --preset play --target vorbel67
exec build-play/bin/vorbel67
