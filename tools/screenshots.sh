#!/usr/bin/env bash
# Saves PNG pictures of the Orvalis windows into screenshots/: starts the program under a
# virtual X server on a freshly generated demo event, with a throw-away program directory.
#   tools/screenshots.sh BUILD_DIR
set -euo pipefail
BUILD_DIR=${1:?usage: tools/screenshots.sh BUILD_DIR}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$ROOT/screenshots
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT" "$WORK/program"
"$BUILD_DIR/bin/orvalis-cli" generate "$WORK/event" --runners 120 --races 2 --classes 8 --seed 1 >/dev/null
ORV_SCREENSHOT_DIR=$OUT QT_QPA_PLATFORM=xcb timeout 120 \
  xvfb-run -a -s "-screen 0 1280x900x24" "$BUILD_DIR/bin/orvalis" "$WORK/event" --program-dir "$WORK/program"
echo "Screenshots in $OUT:"
ls "$OUT"
