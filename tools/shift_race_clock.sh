#!/usr/bin/env bash
# Moves race 1 of an event so that its zero time was MINUTES ago: the event's zero time and
# every stored split time (times of day) move by the same amount; start, finish and totals are
# counted from the zero time and stay. Used for live demonstrations of Vocamo.
#   tools/shift_race_clock.sh EVENT_DIR MINUTES
set -euo pipefail
DB=${1:?usage: tools/shift_race_clock.sh EVENT_DIR MINUTES}/results.abs
MINUTES=${2:?usage: tools/shift_race_clock.sh EVENT_DIR MINUTES}
NEW=$(date -d "-$MINUTES min" +%H:%M:%S)
OLD=$(sqlite3 "$DB" "SELECT etime FROM Event WHERE eday=1")
secs() { IFS=: read -r h m s <<<"$1"; echo $((10#$h * 3600 + 10#$m * 60 + 10#${s%%.*})); }
DELTA=$(( ($(secs "$NEW") - $(secs "$OLD")) * 100 ))
SETS=""
for n in $(seq 1 110); do
  SETS+="${SETS:+, }c_${n}_time = CASE WHEN c_${n}_time > 0 THEN (c_${n}_time + $DELTA + 8640000) % 8640000 ELSE c_${n}_time END"
done
sqlite3 "$DB" "UPDATE Event SET etime='$NEW' WHERE eday=1; UPDATE Result SET $SETS WHERE eday=1;"
