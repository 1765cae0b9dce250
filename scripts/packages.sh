# Debian packages; sourced by play.sh and test.sh (and so by .ci/run, which runs test.sh).

# What building and running the game needs, nothing more.
BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config libsdl2-dev libpng-dev libfreetype-dev)
# What the tests, benchmarks and fuzz targets add: GoogleTest, Google Benchmark,
# an X server with XTest, xdpyinfo (x11-utils: test.sh checks that Xvfb answers),
# xdotool (bench/compare.py places the window and the pointer), clang's
# libFuzzer, and the source font with fontTools to check that font/comic.ttf is
# still what tools/make_font.py makes of it.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb libx11-dev libxtst-dev x11-utils xdotool
  clang libclang-rt-14-dev fonts-comic-neue python3 python3-fonttools)

# Installs the packages that are not installed yet (with sudo when not root),
# without their recommendations: nothing here needs them.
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
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
