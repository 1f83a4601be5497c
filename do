#!/usr/bin/env bash
# Project commands: setup, build, test, run, bench, screenshots.
#   ./do setup   install the Debian packages the project needs (no-op when present)
#   ./do build   configure and build (RelWithDebInfo, ccache when present)
#   ./do test    setup + build + every test (ctest)
#   ./do run     setup + build + start Orvalis on a demo event
#   ./do run-tessil [raw]  setup + build + the data server on the demo event, the station simulator and Tessil
#                          on it (tickets as PDF files, or with raw on a private CUPS raw queue)
#   ./do run-vocamo  setup + build + the data server on the demo event (race 1 moved to have started
#                an hour ago) and Vocamo connected to it with push on
#   ./do bench   setup + build + benchmarks
# BUILD_DIR overrides the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
DEMO_DIR=${DEMO_DIR:-$ROOT/demo-event}

PACKAGES=(build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev qt6-httpserver-dev qt6-websockets-dev
  qt6-multimedia-dev libqt6svg6 qt6-qpa-plugins libgl1-mesa-dev libqt6opengl6-dev libxkbcommon-dev
  libsqlite3-dev sqlite3 libpugixml-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-utils xvfb xauth fonts-dejavu-core ccache libxlsxwriter-dev chromium nodejs
  libcups2-dev cups cups-bsd poppler-utils libgif-dev qt6-webengine-dev)

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

cmd_setup() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # The browser tests need npm. Debian's package is taken only when no npm is on the PATH: a Node.js installed
  # another way brings its own npm, which Debian's package would conflict with.
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    sudo_if_needed apt-get update -qq
    sudo_if_needed apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  setup_web_tests
}

# The browser tests' npm packages (puppeteer-core), from tests/web/package-lock.json. Under CI
# (CI=true) a missing npm stops the setup: the browser tests would fail there anyway.
setup_web_tests() {
  [ -d "$ROOT/tests/web/node_modules/puppeteer-core" ] && return 0
  if ! command -v npm >/dev/null 2>&1; then
    if [ "${CI:-}" = "true" ]; then
      echo "npm not found: the browser tests cannot run (install the npm package)" >&2
      return 1
    fi
    echo "npm not found: the browser tests will be skipped"
    return 0
  fi
  (cd "$ROOT/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
}

cmd_build() {
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Cache hits across clones in other folders (CI builds a fresh clone).
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
  fi
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
  fi
  cmake --build "$BUILD_DIR" -j "$(nproc)"
}

cmd_test() {
  cmd_setup
  cmd_build
  export QT_QPA_PLATFORM=offscreen
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600
}

cmd_run() {
  cmd_setup
  cmd_build
  if [ -x "$BUILD_DIR/bin/orvalis" ]; then
    if [ ! -f "$DEMO_DIR/results.abs" ] && [ -x "$BUILD_DIR/bin/orvalis-cli" ]; then
      "$BUILD_DIR/bin/orvalis-cli" generate "$DEMO_DIR" --runners 300 --races 2 --classes 12 --seed 1 --results
    fi
    exec "$BUILD_DIR/bin/orvalis" "$DEMO_DIR"
  fi
  echo "orvalis is not built yet; built programs:"; ls "$BUILD_DIR/bin"
}

# The data server on the demo event (a free port), the station simulator in this terminal and Tessil on the
# simulator's device. Type sisim commands here (ready-made ones are printed); tickets go to PDF files, or with
# "raw" as raw ESC/POS jobs to the queue "tessil-raw" of a private CUPS scheduler (bytes in
# demo-tessil/cups/received.prn).
cmd_run_tessil() {
  cmd_setup
  cmd_build
  local bin=$BUILD_DIR/bin work=$ROOT/demo-tessil printing=(--layout Receipt80.spd)
  # Globals: the exit trap runs after this function's locals are gone.
  RT_SERVE="" RT_TESSIL="" RT_CUPS=""
  trap 'kill $RT_SERVE $RT_TESSIL $RT_CUPS 2>/dev/null' EXIT
  if [ ! -f "$DEMO_DIR/results.abs" ]; then
    "$bin/orvalis-cli" generate "$DEMO_DIR" --runners 300 --races 2 --classes 12 --seed 1 --results
  fi
  mkdir -p "$work"
  rm -f "$work/serve.log" "$work/sisim.out"
  "$bin/orvalis-cli" serve "$DEMO_DIR" --port 0 >"$work/serve.log" 2>&1 &
  RT_SERVE=$!
  if [ "${1:-}" = raw ]; then
    local started
    started=$("$ROOT/tools/private-cups.sh" "$work/cups")
    export CUPS_SERVER=${started% *}
    RT_CUPS=${started#* }
    printing=(--layout APrint80.spd --printer tessil-raw)
  fi
  for _ in $(seq 100); do grep -q "listening on" "$work/serve.log" && break; sleep 0.1; done
  local port
  port=$(sed -n 's/.*listening on [^ ]*:\([0-9]*\).*/\1/p' "$work/serve.log" | head -1)
  [ -n "$port" ] || { cat "$work/serve.log"; exit 1; }
  printf '[Seaded]\nServer=127.000.000.001:%05d\nAutoStart=1\nTryki=1\nPrintSpeed=2\n' "$port" >"$work/SIseaded.ini"
  (
    for _ in $(seq 100); do [ -s "$work/sisim.out" ] && break; sleep 0.1; done
    exec "$bin/tessil" --settings-dir "$work" --port "$(head -1 "$work/sisim.out")" "${printing[@]}"
  ) &
  RT_TESSIL=$!
  if [ -n "$RT_CUPS" ]; then echo "Data server on port $port ($DEMO_DIR). Tickets: raw jobs, bytes in $work/cups/received.prn."
  else echo "Data server on port $port ($DEMO_DIR). Tickets: PDF files in $work/tickets."; fi
  echo "Insert a card by typing one of these lines (\"out\" removes it, \"quit\" ends):"
  for n in 1 2 3; do "$ROOT/tools/demo-card.sh" "$DEMO_DIR" "$n" || true; done
  "$bin/sisim" | tee "$work/sisim.out"
}

cmd_run_vocamo() {
  cmd_setup
  cmd_build
  local work port
  work=$(mktemp -d)
  "$BUILD_DIR/bin/orvalis-cli" generate "$work/event" --runners 300 --races 1 --classes 12 --seed 1 --results >/dev/null
  "$ROOT/tools/shift_race_clock.sh" "$work/event" 60
  "$BUILD_DIR/bin/orvalis-cli" serve "$work/event" --race 1 --port 0 --push on >"$work/serve.log" 2>&1 &
  local server=$!
  trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 100); do grep -q "listening on" "$work/serve.log" && break; sleep 0.1; done
  port=$(grep -m1 -o "listening on [^ ]*" "$work/serve.log" | sed 's/.*://')
  echo "Data server on port $port (event $work/event); read cards with: $BUILD_DIR/bin/vocamo-cli board --server 127.0.0.1:$port --class NAME --follow"
  mkdir -p "$work/vocamo"
  printf '[Seaded]\r\nServerIP=127.0.0.1\r\nPort=%s\r\nPush=1\r\nUuendaTabelit=1\r\n' "$port" >"$work/vocamo/speaker.ini"
  "$BUILD_DIR/bin/vocamo" --program-dir "$work/vocamo"
}

cmd_bench() {
  cmd_setup
  cmd_build
  local found=0 out
  out=$(mktemp -d)
  for b in "$BUILD_DIR"/bench/bench_*; do
    [ -x "$b" ] || continue
    found=1
    echo "== $(basename "$b")"
    "$b" --benchmark_out="$out/$(basename "$b").json" --benchmark_out_format=json
  done
  if [ $found -eq 1 ]; then
    echo
    echo "== every figure (load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) CPUs)"
    "$ROOT/tools/bench_table.sh" "$ROOT/bench/goals.txt" "$out"/*.json
  else
    echo "no benchmarks built"
  fi
  rm -rf "$out"
}

cmd_screenshots() {
  cmd_setup
  cmd_build
  if [ -x "$ROOT/tools/screenshots.sh" ]; then "$ROOT/tools/screenshots.sh" "$BUILD_DIR"; else echo "no screenshot script yet"; fi
}

case "${1:-}" in
  setup) cmd_setup ;;
  build) cmd_setup; cmd_build ;;
  test) cmd_test ;;
  run) cmd_run ;;
  run-tessil) cmd_run_tessil "${2:-}" ;;
  run-vocamo) cmd_run_vocamo ;;
  bench) cmd_bench ;;
  screenshots) cmd_screenshots ;;
  *) echo "usage: ./do setup|build|test|run|run-tessil|run-vocamo|bench|screenshots"; exit 2 ;;
esac
