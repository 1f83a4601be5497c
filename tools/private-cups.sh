#!/usr/bin/env bash
# Starts a private CUPS scheduler in DIR (its own configuration, spool and socket; nothing of the system's
# printing is touched) with one raw queue, "tessil-raw", whose device appends every job's bytes to
# DIR/received.prn. Prints the scheduler's socket (for CUPS_SERVER) and the scheduler's process id.
#   tools/private-cups.sh DIR
set -euo pipefail
DIR=$(mkdir -p "${1:?usage: tools/private-cups.sh DIR}" && cd "$1" && pwd)
CUPSD=/usr/sbin/cupsd
[ -x "$CUPSD" ] || { echo "cupsd is not installed (Debian package cups)" >&2; exit 1; }
mkdir -p "$DIR"/{spool,tmp,cache,state,log,bin/backend}
for sub in filter daemon notifier cgi-bin driver monitor; do ln -sfn "/usr/lib/cups/$sub" "$DIR/bin/$sub"; done
cat >"$DIR/bin/backend/keep" <<'SH'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct keep "Unknown" "Keep"'; exit 0; }
out=${DEVICE_URI#keep:}
if [ -n "$6" ]; then cat "$6" >> "$out"; else cat >> "$out"; fi
SH
chmod 700 "$DIR/bin/backend/keep"
cat >"$DIR/cupsd.conf" <<CONF
Listen $DIR/cups.sock
LogLevel warn
Browsing No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$DIR/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $DIR
RequestRoot $DIR/spool
TempDir $DIR/tmp
CacheDir $DIR/cache
StateDir $DIR/state
ErrorLog $DIR/log/error_log
AccessLog $DIR/log/access_log
PageLog $DIR/log/page_log
ServerBin $DIR/bin
DataDir /usr/share/cups
CONF
[ -f "$DIR/printers.conf" ] || printf '<Printer tessil-raw>\nDeviceURI keep:%s/received.prn\nState Idle\nAccepting Yes\nShared No\n</Printer>\n' "$DIR" >"$DIR/printers.conf"
chmod 777 "$DIR"
"$CUPSD" -f -c "$DIR/cupsd.conf" -s "$DIR/cups-files.conf" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do [ -S "$DIR/cups.sock" ] && break; sleep 0.1; done
echo "$DIR/cups.sock $pid"
