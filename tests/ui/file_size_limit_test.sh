#!/usr/bin/env bash
# The window program treats a file-size limit as a write failure: it ignores
# SIGXFSZ, which would otherwise end it with everything it holds.
# Usage: file_size_limit_test.sh PATH/TO/hexlines
set -euo pipefail
QT_QPA_PLATFORM=offscreen prlimit --fsize=1000000 "${1:?hexlines}" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
# SIGXFSZ is signal 25: bit 24 of the mask of ignored signals, once the
# program has started.
for _ in $(seq 100); do
  mask=$(awk '/^SigIgn:/ { print $2 }' "/proc/$pid/status")
  if (((16#$mask >> 24) & 1)); then
    echo "SIGXFSZ ignored (SigIgn $mask)"
    exit 0
  fi
  sleep 0.1
done
echo "SIGXFSZ is not ignored after 10 s (SigIgn $mask)"
exit 1
