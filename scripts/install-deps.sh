#!/usr/bin/env bash
# Installs every Debian package the build, the program and the test suites need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git
  # native libraries
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  nlohmann-json3-dev libexpected-dev libfmt-dev libcurl4-openssl-dev libsodium-dev libbrotli-dev
  libayatana-appindicator3-1
  # native tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzz targets: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # time zones for the reminder tests (Europe/Berlin, America/New_York, Antarctica/Troll)
  tzdata
  # end-to-end rig: display, session bus, automation driver, notification recorder, browser
  xvfb xauth dbus dbus-x11 webkit2gtk-driver python3 python3-gi python3-dbus
  gir1.2-glib-2.0 chromium at-spi2-core
  # fonts both browsers render the page with
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# The page build needs Node.js with npm; a machine that already has one keeps it.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page's build tools need Node.js 20.19 or later; Debian 12's own is 18. An older
# Node gets a current one from the npm registry (the `node` package ships the official
# binaries there), installed globally into /usr/local, which comes first on PATH.
node_is_recent() {
  node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'
}
if ! node_is_recent; then
  npm install -g --no-audit --no-fund node@20.20.2
  hash -r
  node_is_recent || { echo "install-deps: Node.js 20.19 or later is needed for the page build" >&2; exit 1; }
fi

