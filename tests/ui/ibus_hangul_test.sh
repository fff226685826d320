#!/bin/bash
# Runs the ibus_hangul_tests program given as $1 under an X server of its
# own, a D-Bus session and ibus-daemon with the Hangul engine in Hangul mode
# and the 2-set keyboard. Exits 77 (skipped) where any of them is missing.
set -u
for tool in Xvfb dbus-launch ibus-daemon ibus gsettings xdotool; do
  command -v "$tool" >/dev/null || exit 77
done
[ -x /usr/libexec/ibus-engine-hangul ] || [ -x /usr/lib/ibus/ibus-engine-hangul ] || exit 77
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache GSETTINGS_BACKEND=keyfile
# A display number no other test holds: Xvfb refuses one in use.
xvfb=
for attempt in $(seq 20); do
  display=:$((RANDOM % 500 + 200))
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for i in $(seq 50); do
    DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && break 2
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  kill "$xvfb" 2>/dev/null
  xvfb=
done
[ -n "$xvfb" ] || { echo "no X server" >&2; exit 1; }
export DISPLAY=$display
eval "$(dbus-launch --sh-syntax)"
gsettings set org.freedesktop.ibus.engine.hangul initial-input-mode hangul
gsettings set org.freedesktop.ibus.engine.hangul hangul-keyboard 2
ibus-daemon --daemonize --replace --panel=disable >/dev/null 2>&1
for i in $(seq 100); do ibus engine hangul >/dev/null 2>&1 && break; sleep 0.1; done
[ "$(ibus engine 2>/dev/null)" = hangul ] || { echo "ibus-daemon did not take the Hangul engine" >&2; exit 1; }
QT_IM_MODULE=ibus QT_QPA_PLATFORM=xcb "$1"
status=$?
ibus exit >/dev/null 2>&1
kill "$DBUS_SESSION_BUS_PID" "$xvfb" 2>/dev/null
exit $status
