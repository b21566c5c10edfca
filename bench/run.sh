#!/usr/bin/env bash
# Runs the benchmarks (not part of CI). Usage:
#   bench/run.sh [bridge|first-paint|page-size|note-save|read-notes|reminders|reminders-sync|notes-open|notes-search|preview-typing|typing-floor|preview-large|constellations|openai-stream|all] [--option=value ...]
# Expects the program built at build/bin/plumea (scripts/build.sh); builds the
# benchmark helpers into build-bench/.
set -euo pipefail
cd "$(dirname "$0")/.."

which=${1:-all}
shift || true

[ -x build/bin/plumea ] || { echo "bench: build/bin/plumea is missing; run scripts/build.sh first" >&2; exit 1; }
[ -d web/node_modules/selenium-webdriver ] || { echo "bench: run npm ci in web/ first" >&2; exit 1; }
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMEA_BENCH=ON -DPLUMEA_TESTS=OFF >/dev/null
cmake --build build-bench --target bare_webview walk_read_floor >/dev/null

export NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS WEBKIT_INSPECTOR_SERVER WEBKIT_INSPECTOR_HTTP_SERVER
in_session() {
  dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$@" 2> >(grep -v '^dbus-daemon' >&2)
}

status=0
if [ "$which" = page-size ] || [ "$which" = all ]; then
  echo "== page script and stylesheet sizes"
  node bench/page_size.mjs || status=$?
fi
if [ "$which" = bridge ] || [ "$which" = all ]; then
  echo "== bridge round trip"
  in_session node bench/bridge_roundtrip.mjs "$@" || status=$?
fi
if [ "$which" = first-paint ] || [ "$which" = all ]; then
  echo "== start to first paint"
  in_session node bench/first_paint.mjs "$@" || status=$?
fi
if [ "$which" = note-save ] || [ "$which" = all ]; then
  echo "== note save"
  cmake --build build-bench --target note_save_native >/dev/null
  in_session node bench/note_save.mjs "$@" || status=$?
fi
if [ "$which" = read-notes ] || [ "$which" = all ]; then
  echo "== reading 10,000 notes"
  in_session node bench/read_notes.mjs "$@" || status=$?
fi
if [ "$which" = reminders ] || [ "$which" = all ]; then
  echo "== reminder engine: 10,000-item sync, worker pass"
  cmake --build build-bench --target reminders_bench >/dev/null
  build-bench/bin/reminders_bench || status=$?
fi
if [ "$which" = reminders-sync ] || [ "$which" = all ]; then
  echo "== sync_todo_reminders from the page: 10,000 items"
  in_session node bench/reminders_sync.mjs "$@" || status=$?
fi
if [ "$which" = notes-open ] || [ "$which" = all ]; then
  echo "== opening a workspace of 10,000 notes"
  in_session node bench/notes_open.mjs "$@" || status=$?
fi
if [ "$which" = notes-search ] || [ "$which" = all ]; then
  echo "== typing in the notes search over 10,000 notes"
  in_session node bench/notes_search.mjs "$@" || status=$?
fi
if [ "$which" = preview-typing ] || [ "$which" = all ]; then
  echo "== typing into a 1 MB note with real keys: Edit against a bare text field, Split against Edit"
  in_session node bench/preview_typing.mjs "$@" || status=$?
fi
if [ "$which" = typing-floor ] || [ "$which" = all ]; then
  echo "== typing into a 2 KB note with real keys, against a bare text field holding the same text"
  in_session node bench/typing_floor.mjs "$@" || status=$?
fi
if [ "$which" = preview-large ] || [ "$which" = all ]; then
  echo "== previewing a 1 MB and a 5 MB note"
  in_session node bench/preview_large.mjs "$@" || status=$?
fi
if [ "$which" = constellations ] || [ "$which" = all ]; then
  echo "== constellations over 10,000 notes"
  in_session node bench/constellations.mjs "$@" || status=$?
fi
if [ "$which" = openai-stream ] || [ "$which" = all ]; then
  echo "== streamed reply: native side"
  cmake --build build-bench --target openai_stream_bench >/dev/null
  build-bench/bin/openai_stream_bench || status=$?
  echo "== streamed reply to the page"
  in_session node bench/openai_stream.mjs "$@" || status=$?
fi
exit "$status"
