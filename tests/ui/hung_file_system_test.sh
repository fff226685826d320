#!/usr/bin/env bash
# The real window on a FUSE file system whose reads or writes hang:
# SIGTERM during a hung Open, and SIGTERM, a destroyed window (xdotool
# windowclose) and a lost display during a hung Save each take the
# program's windows away at once; once the file system answers, the
# program has ended, and the Save has left the old file whole and no
# temporary beside it.
# Skipped (77) where FUSE, fusepy, Xvfb or xdotool are missing or the test
# may not mount.
# Usage: hung_file_system_test.sh PATH/TO/hexlines PATH/TO/hanging_file_system.py
set -euo pipefail
hexlines=$(realpath "${1:?hexlines}")
filesystem=$(realpath "${2:?hanging_file_system.py}")
skip() {
  echo "skipped: $*"
  exit 77
}
[[ -c /dev/fuse ]] || skip "no /dev/fuse"
for tool in Xvfb xdotool fusermount; do command -v "$tool" >/dev/null || skip "$tool is not installed"; done
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || skip "python3-fusepy is not installed"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  for mount in "$work"/reads "$work"/writes; do fusermount -u -z "$mount" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mount_filesystem() {  # MODE
  mkdir -p "$work/$1"
  /usr/bin/python3 "$filesystem" "$work/$1" "$1" "$work/release" 2>"$work/$1.log" &
  pids+=($!)
  for _ in $(seq 100); do
    mountpoint -q "$work/$1" && return 0
    sleep 0.05
  done
  skip "cannot mount a FUSE file system here: $(cat "$work/$1.log")"
}
mount_filesystem reads
mount_filesystem writes

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
pids+=($!)
xvfb=$!
read -r -t 30 number <&3
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
  # Windows shown before it manages the screen would be taken over later.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
fi

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Waits until the program's window with that title shows; its id.
window_of() {  # PID TITLE
  for _ in $(seq 200); do
    if id=$(xdotool search --pid "$1" --onlyvisible --name "^$2\$" 2>/dev/null | head -1) && [[ -n $id ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.05
  done
  return 1
}
start_window() {
  # In the work folder, where the file dialogs open: names typed there are
  # short, and none of its entries hangs the dialog's own look at them.
  (cd "$work" && exec "$hexlines") >"$work/window.log" 2>&1 &
  window=$!
  main=$(window_of "$window" Form1) || {
    fail "no window: $(cat "$work/window.log")"
    return 1
  }
  wait_active "$main" || fail "the window never active"
}
# Waits until the window is the active one, where keys go.
wait_active() {  # ID
  xdotool windowactivate "$1" 2>/dev/null || true
  for _ in $(seq 100); do
    [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]] && return 0
    sleep 0.05
  done
  return 1
}
# Types a path into the file dialog that opens with `keys`.
choose_file() {  # KEYS TITLE PATH
  xdotool key "$1"
  dialog=$(window_of "$window" "$2") || {
    fail "no $2 dialog"
    return 1
  }
  wait_active "$dialog" || fail "$2 dialog never active"
  # The dialog may drop the first keys while its name field takes the
  # focus: the field is emptied until it holds nothing, then typed into.
  xdotool key --delay 100 ctrl+a BackSpace ctrl+a BackSpace
  xdotool type --delay 50 "$3"
  xdotool key Return
}
# Waits until the job's progress shows and its thread (named as the
# program, beside the window's) waits in the file system.
wait_for_progress() {
  window_of "$window" hexlines >/dev/null || fail "no progress while the file system hangs"
  for _ in $(seq 100); do
    (($(grep -lxE 'hexlines|QThread' /proc/"$window"/task/*/comm | wc -l) >= 2)) && return 0
    sleep 0.05
  done
  fail "no job running: $(cat /proc/"$window"/task/*/comm | tr '\n' ' ')"
}
# Whether the program has closed its windows: ended, or waiting without
# a window for its file system (a FUSE call already sent is waited out by
# Linux even for a process being killed; a write holds the temporary). Without
# a display, whether it has left its event loop: Qt has said the display is
# gone, and its main thread no longer waits in the loop's poll() (it waits
# in exit() for the file system; a D-Bus connection may stay open meanwhile).
closed() {
  ! kill -0 "$window" 2>/dev/null && return 0
  if ! kill -0 "$xvfb" 2>/dev/null; then
    grep -q "X11 connection broke" "$work/window.log" 2>/dev/null || return 1
    [[ $(cat /proc/"$window"/wchan 2>/dev/null) != *poll* ]]
    return
  fi
  [[ -z $(xdotool search --pid "$window" --onlyvisible --name . 2>/dev/null) ]]
}
# Ends the window with `how` and reports how long its windows took to go;
# a second is what users expect, ten is where it counts as stuck. Then the
# file system answers again, and the program must end.
end_window() {  # HOW
  local start end
  start=$(date +%s%N)
  case $1 in
    SIGTERM) kill -TERM "$window" ;;
    windowclose) xdotool windowclose "$main" ;;
    display) kill "$xvfb" ;;
  esac
  for _ in $(seq 200); do
    closed && break
    sleep 0.05
  done
  end=$(date +%s%N)
  if ! closed; then
    fail "$1: a window still shows after 10 s"
    kill -9 "$window"
    return
  fi
  echo "$1: windows gone after $(((end - start) / 1000000)) ms"
  # The file system answers again, later than the program has to give its
  # job up (X takes a destroyed window away at once, before the program
  # has heard of it): a save that still completes was not cancelled.
  sleep 2
  touch "$work/release"
  for _ in $(seq 200); do
    kill -0 "$window" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$window" 2>/dev/null; then
    fail "$1: still running 10 s after the file system answered"
    kill -9 "$window"
    return
  fi
  local status=0 expected=0
  wait "$window" || status=$?
  [[ $1 == display ]] && expected=1  # Qt's own exit code for a lost display
  ((status == expected)) || fail "$1: exit code $status"
  grep -v "XDG_RUNTIME|propagateSize" "$work/window.log" || true
}
save_output_to() {  # PATH
  xdotool mousemove --window "$main" 500 100 click 1
  xdotool type abc
  # String -> Hex, then Save Output As from the output area.
  xdotool mousemove --window "$main" 60 30 click 1
  xdotool mousemove --window "$main" 500 400 click 1
  choose_file ctrl+s "Save Output As" "$1"
  # The dialog asks whether to replace the existing file, in a box of the
  # same title.
  local confirm
  for _ in $(seq 100); do
    confirm=$(xdotool search --pid "$window" --onlyvisible --name '^Save Output As$' 2>/dev/null | grep -vx "$dialog" | head -1) &&
      [[ -n $confirm ]] && break
    sleep 0.05
  done
  [[ -n $confirm ]] || {
    fail "no question whether to replace"
    return 1
  }
  wait_active "$confirm" || true  # a modal box may not be reported active
  xdotool key alt+y
}
check_target() {  # WHAT
  local listing
  listing=$(ls -A "$work/writes")
  [[ $listing == old.txt ]] || fail "$1: the folder holds: $listing"
  local old
  old=$(cat "$work/writes/old.txt" 2>&1) || true
  [[ $old == old ]] || fail "$1: the old file holds: $old"
  rm -f "$work/release"
}

echo "== Open of a file whose read does not return, then SIGTERM"
rm -f "$work/release"
if start_window; then
  ln -sfn "$work/reads/hang" "$work/hang"
  choose_file ctrl+o "Open File" hang && wait_for_progress
  end_window SIGTERM
fi

# The display goes last: Qt then calls exit().
for how in SIGTERM windowclose display; do
  echo "== Save whose writes do not return, then $how"
  rm -f "$work/release"
  if start_window; then
    # Through a link: the file dialog does not take a new name in the FUSE
    # folder itself, and the save writes beside the link's target.
    ln -sfn "$work/writes/old.txt" "$work/link.txt"
    save_output_to link.txt && wait_for_progress
    end_window "$how"
    check_target "$how"
  fi
done

((failures == 0)) || exit 1
echo "all passed"
