#!/usr/bin/env bash
# Runs a program as in a Wayland session: weston (drawn into an Xvfb window,
# since its headless backend has no seat and so no clipboard) with Qt on
# Wayland. Exits 77 (skipped) when one of them is not installed.
# Usage: wayland_session.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
for tool in Xvfb weston wl-copy wl-paste xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
if ! compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null; then
  echo "skipped: qt6-wayland is not installed"
  exit 77
fi
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$runtime"' EXIT
# A display number nobody uses: Xvfb says so through -displayfd.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
pids+=($!)
read -r -t 30 number <&3
socket=hexlines-test
DISPLAY=":$number" weston --backend=x11-backend.so --use-pixman --idle-time=0 --socket=$socket \
  --width=1200 --height=900 >"$runtime/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  [[ -S $runtime/$socket ]] && break
  sleep 0.1
done
if [[ ! -S $runtime/$socket ]]; then
  cat "$runtime/weston.log"
  echo "weston did not start"
  exit 1
fi
# Keys typed on that X display (xdotool) reach the focused Wayland window
# as real input, with the serials a compositor asks for a new clipboard.
export HEXLINES_TEST_X_DISPLAY=":$number"
unset DISPLAY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
status=0
"$@" || status=$?
exit $status
