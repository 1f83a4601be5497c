#!/usr/bin/env bash
# Prints a sisim "gen" command that reads a clean run of a runner of an event: the N-th runner (from 1) of
# race 1 with a card of the 2000001..2999999 series and a course, with a start, every control of the course
# four minutes apart and the finish.
#   tools/demo-card.sh EVENT_DIR [N]
set -euo pipefail
DB=${1:?usage: tools/demo-card.sh EVENT_DIR [N]}/results.abs
N=${2:-1}
row=$(sqlite3 -separator ' ' "$DB" "select r.chipnr, res.coursenr, res.starttime from Runner r
  join Result res on res.runner_id = r.id
  where res.eday = 1 and res.coursenr > 0 and res.starttime >= 0
    and cast(r.chipnr as integer) between 2000001 and 2999999
  order by r.id limit 1 offset $((N - 1))")
[ -n "$row" ] || { echo "no runner with a card of that series in $DB" >&2; exit 1; }
read -r chip course start <<<"$row"
zero=$(sqlite3 "$DB" "select etime from Event where eday = 1")
case "$zero" in *:*) IFS=: read -r h m s <<<"${zero%%.*}"; zero=$((10#$h * 3600 + 10#$m * 60 + 10#${s:-0})) ;; esac
t=$(( ${zero:-36000} + start / 100 ))
kp=$(sqlite3 "$DB" "select kp from Course where coursenr = $course")
line="gen 8 $chip start=$t"
for i in $(seq 1 "${kp:-0}"); do
  code=$(sqlite3 "$DB" "select c$i from Course where coursenr = $course")
  t=$((t + 240))
  line+=" $code/$t"
done
echo "$line finish=$((t + 90))"
