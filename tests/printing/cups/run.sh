#!/usr/bin/env bash
# Starts a private CUPS server with one envelope queue whose defaults are landscape and two
# pages a sheet, runs the CUPS tests of tests_printing against it, and stops the server.
# Usage: run.sh TESTS_PRINTING. Exit 77 (skipped) when CUPS is not installed.
set -u
exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in cupsd lpadmin lpstat; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] || { echo "cups: $tool missing, skipped"; exit 77; }
done
[ -x /usr/lib/cups/filter/pdftopdf ] || { echo "cups: pdftopdf missing, skipped"; exit 77; }
PATH="$PATH:/usr/sbin"

dir="$(mktemp -d)"
pid=""
stop() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  [ -n "${CUPS_KEEP:-}" ] && cp -r "$dir/out" "$CUPS_KEEP"
  rm -rf "$dir"
}
trap stop EXIT

mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out"
chmod 0755 "$dir" "$dir/etc" "$dir/etc/ppd"
chmod 0777 "$dir/out"
chmod 1777 "$dir/spool/tmp"
cat > "$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice Yes
Sandboxing Relaxed
CONF
cat > "$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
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
cp /etc/cups/raw.* "$dir/etc/" 2>/dev/null || true

cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" &
pid=$!
export CUPS_SERVER="$dir/cups.sock"
for _ in $(seq 1 100); do
  [ -S "$dir/cups.sock" ] && lpstat -r >/dev/null 2>&1 && break
  sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
  echo "cups: the server did not start"; cat "$dir/log/error_log" 2>/dev/null; exit 1
fi
lpadmin -p EnvelopeQueue -E -v "file://$dir/out/job.pdf" -P "$here/envelope.ppd" \
  -o orientation-requested-default=4 -o number-up-default=2 || { cat "$dir/log/error_log"; exit 1; }
cupsaccept EnvelopeQueue 2>/dev/null; cupsenable EnvelopeQueue 2>/dev/null
# A queue whose printer cannot print the outer 5 mm (14.17 points) of its paper.
sed -e 's/"0 0 595 842"/"14.17 14.17 580.83 827.83"/' -e 's/"0 0 612 792"/"14.17 14.17 597.83 777.83"/' \
  -e 's/^\*HWMargins: .*/*HWMargins: 14.17 14.17 14.17 14.17/' -e 's/Envelope test queue/Margin test queue/' \
  "$here/envelope.ppd" > "$dir/margins.ppd"
lpadmin -p MarginQueue -E -v "file://$dir/out/margins.pdf" -P "$dir/margins.ppd" || { cat "$dir/log/error_log"; exit 1; }
cupsaccept MarginQueue 2>/dev/null; cupsenable MarginQueue 2>/dev/null
# A queue loaded with Letter.
lpadmin -p LetterQueue -E -v "file://$dir/out/letter.pdf" -P "$here/envelope.ppd" -o PageSize=Letter \
  || { cat "$dir/log/error_log"; exit 1; }
cupsaccept LetterQueue 2>/dev/null; cupsenable LetterQueue 2>/dev/null

ENVPRINT_CUPS_QUEUE=EnvelopeQueue ENVPRINT_CUPS_OUTPUT="$dir/out/job.pdf" \
ENVPRINT_CUPS_MARGIN_QUEUE=MarginQueue ENVPRINT_CUPS_MARGIN_OUTPUT="$dir/out/margins.pdf" \
ENVPRINT_CUPS_LETTER_QUEUE=LetterQueue ENVPRINT_CUPS_LETTER_OUTPUT="$dir/out/letter.pdf" QT_QPA_PLATFORM=offscreen \
  "$exe" --gtest_filter='CupsQueue.*' --gtest_also_run_disabled_tests
rc=$?
[ $rc -ne 0 ] && tail -50 "$dir/log/error_log"
exit $rc
