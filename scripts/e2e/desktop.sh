#!/usr/bin/env bash
# The desktop end-to-end suite: the real program (build/bin/plumea, with the page
# embedded), each start on a virtual display (Xvfb) and a private session bus of its
# own, driven through WebKitWebDriver by the node:test files in web/e2e/desktop/.
# Usage: scripts/e2e/desktop.sh [test files...]   (default: every file there)
# PLUMEA_E2E_BINARY overrides the program; PLUMEA_E2E_KEEP=1 keeps the temporary
# per-user folders; program logs land in web/test-results/desktop/.
set -euo pipefail
cd "$(dirname "$0")/../.."

binary=${PLUMEA_E2E_BINARY:-build/bin/plumea}
if [ ! -x "$binary" ]; then
  echo "desktop e2e: $binary is missing; build the program first (scripts/build.sh)" >&2
  exit 1
fi
for tool in WebKitWebDriver Xvfb dbus-run-session dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "desktop e2e: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -d web/node_modules/selenium-webdriver ] || { echo "desktop e2e: run npm ci in web/ first" >&2; exit 1; }

if (($#)); then targets=("$@"); else targets=(web/e2e/desktop/); fi

export NO_AT_BRIDGE=1
# Keep the machine's own session and inspector settings away from the program.
unset DBUS_SESSION_BUS_ADDRESS WEBKIT_INSPECTOR_SERVER WEBKIT_INSPECTOR_HTTP_SERVER
concurrency=${PLUMEA_E2E_CONCURRENCY:-$(scripts/e2e-concurrency.sh)}
# node counts each file as one test too: a bound against a hung file, not a speed check
# (a whole file takes minutes on a machine other builds load).
file_timeout=${PLUMEA_E2E_FILE_TIMEOUT:-900000}

# The harness starts a display for each program it starts (web/e2e/desktop/display.mjs).
unset DISPLAY XAUTHORITY WAYLAND_DISPLAY
exec dbus-run-session -- \
  node --test --test-concurrency="$concurrency" --test-timeout="$file_timeout" "${targets[@]}"
