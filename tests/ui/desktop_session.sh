#!/usr/bin/env bash
# Runs a program as on a desktop: on an X display (Xvfb when none is set)
# with a session bus, whose accessibility bus starts on demand, and Qt on
# X11. Exits 77 (skipped) when one of them is not installed.
# Usage: desktop_session.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "skipped: python3-pyatspi is not installed"
  exit 77
fi
if [[ -z ${DISPLAY:-} ]]; then
  # A display number nobody uses: Xvfb says so through -displayfd.
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
  xvfb=$!
  read -r -t 30 number <&3
  export DISPLAY=":$number"
  trap 'kill $xvfb 2>/dev/null || true' EXIT
fi
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
status=0
dbus-run-session -- "$@" 2> >(grep -v 'Failed to set fd limit' >&2) || status=$?
exit $status
