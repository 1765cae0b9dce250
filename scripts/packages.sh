# Debian packages the game and its tests need; sourced by play.sh and test.sh.

BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config libsdl2-dev libpng-dev libfreetype-dev
  fonts-comic-neue python3 python3-fonttools)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb libx11-dev libxtst-dev x11-utils xdotool
  clang libclang-rt-14-dev)

# Installs the packages that are not installed yet (with sudo when not root).
install_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"
}
