#!/usr/bin/env bash
# Saves PNG pictures of the Orvalis, Tessil and Vocamo windows into screenshots/: starts the
# programs under a virtual X server on a freshly generated demo event with results, with a
# throw-away program directory.
#   tools/screenshots.sh BUILD_DIR
set -euo pipefail
BUILD_DIR=${1:?usage: tools/screenshots.sh BUILD_DIR}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$ROOT/screenshots
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$OUT" "$WORK/program"
"$BUILD_DIR/bin/orvalis-cli" generate "$WORK/event" --runners 120 --races 2 --classes 8 --seed 1 --results >/dev/null
ORV_SCREENSHOT_DIR=$OUT QT_QPA_PLATFORM=xcb timeout 120 \
  xvfb-run -a -s "-screen 0 1280x900x24" "$BUILD_DIR/bin/orvalis" "$WORK/event" --program-dir "$WORK/program"

# Tessil: the data server on the same event, the simulator, and Tessil reading one card (inserted into the
# simulator while Tessil waits for it); its ticket is rendered too.
if [ -x "$BUILD_DIR/bin/tessil" ] && [ -x "$BUILD_DIR/bin/sisim" ]; then
  "$BUILD_DIR/bin/orvalis-cli" serve "$WORK/event" --port 0 >"$WORK/serve.log" 2>&1 &
  SERVE=$!
  mkfifo "$WORK/sisim.in"
  "$BUILD_DIR/bin/sisim" <"$WORK/sisim.in" >"$WORK/sisim.out" 2>&1 &
  SISIM=$!
  exec 7>"$WORK/sisim.in"
  trap 'exec 7>&-; kill $SERVE $SISIM 2>/dev/null; rm -rf "$WORK"' EXIT
  for _ in $(seq 100); do grep -q "listening on" "$WORK/serve.log" && [ -s "$WORK/sisim.out" ] && break; sleep 0.1; done
  PORT=$(sed -n 's/.*listening on [^ ]*:\([0-9]*\).*/\1/p' "$WORK/serve.log" | head -1)
  DEVICE=$(head -1 "$WORK/sisim.out")
  mkdir -p "$WORK/tessil"
  printf '[Seaded]\nServer=127.000.000.001:%05d\nAutoStart=1\nTryki=1\nPrintSpeed=2\n' "$PORT" >"$WORK/tessil/SIseaded.ini"
  CARD=$("$ROOT/tools/demo-card.sh" "$WORK/event" 1)
  (sleep 8; echo "$CARD" >&7) &
  TESSIL_SCREENSHOT_DIR=$OUT QT_QPA_PLATFORM=xcb timeout 120 xvfb-run -a -s "-screen 0 1280x900x24" \
    "$BUILD_DIR/bin/tessil" --settings-dir "$WORK/tessil" --port "$DEVICE" --layout Receipt80.spd || true
  exec 7>&-
  kill $SERVE $SISIM 2>/dev/null || true
  trap cleanup EXIT
fi

# Vocamo: the data server on the demo event (zero time 80 minutes ago, so runners are out on
# the course) with two class boards, then the relay board against the relay data server simulator.
wait_listening() {  # LOG: prints the port once the server says "listening on ...:PORT"
  for _ in $(seq 100); do
    if grep -q "listening on" "$1" 2>/dev/null; then grep -m1 -o "listening on [^ ]*" "$1" | sed 's/.*://'; return 0; fi
    sleep 0.1
  done
  return 1
}
speaker_ini() {  # DIR PORT: English captions (VormiKeel=1), where an untranslated one stands out
  mkdir -p "$1"
  printf '[Seaded]\r\nServerIP=127.0.0.1\r\nPort=%s\r\nPush=1\r\nAjaKontrolliMeeldetuletus=0\r\nUuendaTabelit=1\r\nVormiKeel=1\r\n' "$2" >"$1/speaker.ini"
}
"$BUILD_DIR/bin/orvalis-cli" generate "$WORK/vocamo-event" --runners 150 --races 1 --classes 6 --seed 2 --results >/dev/null
"$ROOT/tools/shift_race_clock.sh" "$WORK/vocamo-event" 80
"$BUILD_DIR/bin/orvalis-cli" serve "$WORK/vocamo-event" --race 1 --port 0 --address 127.0.0.1 --push on >"$WORK/serve.log" 2>&1 &
PIDS+=($!)
if PORT=$(wait_listening "$WORK/serve.log"); then
  speaker_ini "$WORK/vocamo" "$PORT"
  ORV_SCREENSHOT_DIR=$OUT ORV_SCREENSHOT_PREFIX=vocamo_ QT_QPA_PLATFORM=xcb timeout 120 \
    xvfb-run -a -s "-screen 0 1280x900x24" "$BUILD_DIR/bin/vocamo" --program-dir "$WORK/vocamo" || true
fi
"$BUILD_DIR/bin/vocamo-relay-sim" >"$WORK/relay.log" 2>&1 &
PIDS+=($!)
if PORT=$(wait_listening "$WORK/relay.log"); then
  speaker_ini "$WORK/vocamo-relay" "$PORT"
  ORV_SCREENSHOT_DIR=$OUT ORV_SCREENSHOT_PREFIX=vocamo_ QT_QPA_PLATFORM=xcb timeout 120 \
    xvfb-run -a -s "-screen 0 1280x900x24" "$BUILD_DIR/bin/vocamo" --program-dir "$WORK/vocamo-relay" || true
fi
echo "Screenshots in $OUT:"
ls "$OUT"
