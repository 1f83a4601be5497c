#!/usr/bin/env bash
# Records the frame traces kept here: for each card kind, sisim on a pseudo-terminal, `tessil-cli read --trace` on
# it (no data server needed), one card inserted, read and taken out. Each trace names its card in a "# card" line.
# Usage: tests/tools/sisim/traces/make-traces.sh [BIN_DIR]   (default build/bin)
set -euo pipefail
BIN=${1:-build/bin}
OUT=$(cd "$(dirname "$0")" && pwd)

wait_for() {  # wait_for FILE PATTERN: until the file holds the pattern, at most 20 s
  for _ in $(seq 200); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "timed out waiting for '$2' in $1" >&2
  return 1
}

record() {  # record NAME KIND NUMBER TEXT
  local name=$1 kind=$2 card=$3 text=$4 work
  work=$(mktemp -d)
  coproc SIM { "$BIN/sisim" --code 31; }
  local dev
  read -r dev <&"${SIM[0]}"
  "$BIN/tessil-cli" read --port "$dev" --server 127.0.0.1:9 --workdir "$work" --trace "$work/trace" \
    >"$work/log" 2>&1 &
  local reader=$!
  wait_for "$work/log" "SPORTident:"
  echo "gen $kind $card start=10:00:00 finish=10:31:05 31/10:05:00 32/10:12:30 33/10:25:10" >&"${SIM[1]}"
  wait_for "$work/trace" " > FF 06$"
  echo "out" >&"${SIM[1]}"
  wait_for "$work/trace" " < 02 E7 "
  kill -TERM "$reader"
  wait "$reader" || true
  echo "quit" >&"${SIM[1]}"
  wait "$SIM_PID" || true
  { head -n 1 "$work/trace"
    echo "# card $card ($text), read by tessil-cli read from sisim --code 31"
    tail -n +2 "$work/trace"; } >"$OUT/$name.trace"
  rm -rf "$work"
  echo "$OUT/$name.trace"
}

record si5 5 229401 "SI5"
record si6 6 821003 "SI6"
record si8 8 2123456 "SI8"
record si9 9 1234567 "SI9"
record si10 15 7123456 "SI10"
record pcard 40 4123456 "pCard"
record tcard 60 6123456 "tCard"
