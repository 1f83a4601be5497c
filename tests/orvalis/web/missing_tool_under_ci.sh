#!/bin/sh
# The browser test under CI (CI=true) with a Chromium that is not there: it must fail and name
# the missing tool, not skip (a skipped test passes the run).
bin=$1
out=$(CI=true CHROMIUM=/nonexistent/chromium "$bin" --gtest_filter='Browser.*' 2>&1)
status=$?
printf '%s\n' "$out"
if [ "$status" -eq 0 ]; then
  echo "FAIL: the browser test passed (skipped) under CI with a missing tool"
  exit 1
fi
if ! printf '%s\n' "$out" | grep -q "is not installed"; then
  echo "FAIL: the failure does not name the missing tool"
  exit 1
fi
echo "OK: a missing browser tool fails the run under CI"
