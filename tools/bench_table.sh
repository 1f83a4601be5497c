#!/bin/sh
# The one table of every benchmark figure: reads the JSON files the benchmarks wrote
# (--benchmark_out_format=json, one per program, named after it) and the goals file, and prints
# each figure with its goal and whether it was met, as a Markdown table.
# Usage: tools/bench_table.sh GOALS_FILE JSON_FILE...
set -eu
goals=$1
shift
awk -v goalsFile="$goals" '
BEGIN {
  while ((getline line < goalsFile) > 0) {
    if (line ~ /^#/ || line ~ /^[ \t]*$/) continue
    n = split(line, f, " ")
    key = f[1] SUBSEP f[2] SUBSEP f[3]
    op[key] = f[4]; goal[key] = f[5]
  }
  split("name family_index per_family_instance_index run_name run_type repetitions repetition_index " \
        "threads iterations real_time cpu_time time_unit aggregate_name aggregate_unit label " \
        "error_occurred error_message", skip, " ")
  for (i in skip) notFigure[skip[i]] = 1
  print "| program | benchmark | figure | value | goal | |"
  print "|---|---|---|---:|---|---|"
}
FNR == 1 { program = FILENAME; sub(/.*\//, "", program); sub(/\.json$/, "", program); inRuns = 0; bench = "" }
/"benchmarks": \[/ { inRuns = 1; next }
!inRuns { next }
/^[ \t]*"[A-Za-z0-9_]+": / {
  line = $0
  sub(/^[ \t]*"/, "", line)
  name = line; sub(/".*/, "", name)
  value = line; sub(/^[^"]*": */, "", value); sub(/,[ \t]*$/, "", value)
  if (name == "name") { bench = value; gsub(/"/, "", bench); sub(/\/.*/, "", bench); next }
  if (name == "error_message") { printf "| %s | %s | error | %s | | missed |\n", program, bench, value; next }
  if (name in notFigure || value ~ /^"/) next
  key = program SUBSEP bench SUBSEP name
  verdict = ""; target = ""
  if (key in op) {
    target = op[key] " " goal[key]
    met = (op[key] == "<") ? value + 0 < goal[key] + 0 : value + 0 > goal[key] + 0
    verdict = met ? "met" : "missed"
    seen[key] = 1
  }
  printf "| %s | %s | %s | %.4g | %s | %s |\n", program, bench, name, value + 0, target, verdict
}
END {
  for (key in op) if (!(key in seen)) {
    split(key, k, SUBSEP)
    printf "| %s | %s | %s | not measured | %s %s | missed |\n", k[1], k[2], k[3], op[key], goal[key]
  }
}
' "$@"
