#!/usr/bin/env bash
# Runs a program as in a Wayland session: weston or sway (drawn into an Xvfb
# window, since their headless backends have no seat and so no clipboard)
# with Qt on Wayland. weston has the clipboard alone; sway (wlroots) has the
# primary selection too. Exits 77 (skipped) when one of them is not
# installed.
# Usage: wayland_session.sh weston|sway PROGRAM [ARGUMENTS...]
set -euo pipefail
compositor=$1
shift
case $compositor in
  weston | sway) ;;
  *)
    echo "unknown compositor: $compositor"
    exit 2
    ;;
esac
for tool in Xvfb "$compositor" wl-copy wl-paste xdotool; do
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
served=
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$runtime" ${served:+"$served"}' EXIT
# A display number nobody uses: Xvfb says so through -displayfd.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
pids+=($!)
read -r -t 30 number <&3
log=$runtime/$compositor.log
if [[ $compositor == weston ]]; then
  socket=$runtime/hexlines-test
  DISPLAY=":$number" weston --backend=x11-backend.so --use-pixman --idle-time=0 --socket=hexlines-test \
    --width=1200 --height=900 >"$log" 2>&1 &
  pids+=($!)
else
  # sway refuses to start as root (it could not drop the rights for
  # good): then it runs as nobody, in a runtime folder of that user's.
  served=$(mktemp -d)
  chmod 700 "$served"
  as_user=()
  if [[ $(id -u) -eq 0 ]]; then
    chown nobody: "$served"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  fi
  # Nothing but the window under test, from the top left corner of the X
  # display: no bar, no borders, no X11 programs.
  printf '%s\n' 'xwayland disable' 'default_border none' 'output * bg #000000 solid_color' >"$served/config"
  chmod 644 "$served/config"
  DISPLAY=":$number" WLR_BACKENDS=x11 WLR_RENDERER=pixman XDG_RUNTIME_DIR=$served HOME=$served \
    "${as_user[@]}" sway --config "$served/config" >"$log" 2>&1 &
  pids+=($!)
  socket=  # the name it chooses, the first free in a folder of its own
fi
for _ in $(seq 300); do
  [[ $compositor == sway ]] && socket=$(compgen -G "$served/wayland-[0-9]" | head -n 1 || true)
  [[ -n $socket && -S $socket ]] && break
  sleep 0.1
done
if [[ -z $socket || ! -S $socket ]]; then
  cat "$log"
  echo "$compositor did not start"
  exit 1
fi
# Keys typed on that X display (xdotool) reach the focused Wayland window
# as real input, with the serials a compositor asks for a new clipboard.
export HEXLINES_TEST_X_DISPLAY=":$number"
# The tests that need the primary selection are skipped where the
# compositor has none, and must not be skipped where it has.
if [[ $compositor == sway ]]; then
  export HEXLINES_TEST_PRIMARY_SELECTION=1
fi
unset DISPLAY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
# A path: the socket may be in another user's runtime folder.
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
status=0
"$@" || status=$?
exit $status
