#!/bin/sh
# The one table of every benchmark figure: reads the CSV files the benchmarks wrote
# (--benchmark_out_format=csv, one per program, named after it) and the goals file, and prints
# each figure with its goal and whether it was met, as a Markdown table.
# Usage: tools/bench_table.sh GOALS_FILE CSV_FILE...
set -eu
goals=$1
shift
awk -v goalsFile="$goals" '
function trim(s) { gsub(/^"|"$/, "", s); return s }
BEGIN {
  while ((getline line < goalsFile) > 0) {
    if (line ~ /^#/ || line ~ /^[ \t]*$/) continue
    n = split(line, f, " ")
    key = f[1] SUBSEP f[2] SUBSEP f[3]
    op[key] = f[4]; goal[key] = f[5]
    text = ""; for (i = 6; i <= n; i++) text = text (i > 6 ? " " : "") f[i]
    what[key] = text
  }
  print "| program | benchmark | figure | value | goal | |"
  print "|---|---|---|---:|---|---|"
}
FNR == 1 { program = FILENAME; sub(/.*\//, "", program); sub(/\.csv$/, "", program); header = 0 }
/^name,/ { ncol = split($0, head, ","); for (i = 1; i <= ncol; i++) head[i] = trim(head[i]); header = 1; next }
header {
  split($0, v, ",")
  bench = trim(v[1]); sub(/\/.*/, "", bench)
  if (trim(v[9]) == "true") { printf "| %s | %s | error | %s | | missed |\n", program, bench, trim(v[10]); next }
  for (i = 11; i <= ncol; i++) {
    if (v[i] == "") continue
    key = program SUBSEP bench SUBSEP head[i]
    value = v[i] + 0
    verdict = ""; target = ""
    if (key in op) {
      target = op[key] " " goal[key]
      met = (op[key] == "<") ? value < goal[key] + 0 : value > goal[key] + 0
      verdict = met ? "met" : "missed"
      seen[key] = 1
    }
    printf "| %s | %s | %s | %.4g | %s | %s |\n", program, bench, head[i], value, target, verdict
  }
}
END {
  for (key in op) if (!(key in seen)) {
    split(key, k, SUBSEP)
    printf "| %s | %s | %s | not measured | %s %s | missed |\n", k[1], k[2], k[3], op[key], goal[key]
  }
}
' "$@"
