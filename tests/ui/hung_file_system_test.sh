#!/usr/bin/env bash
# The real window on a FUSE file system whose reads or writes never return:
# SIGTERM during a hung Open, SIGTERM and a destroyed window (xdotool
# windowclose) during a hung Save each end the program, with exit code 0,
# and a Save leaves the old file whole and no temporary beside it.
# Skipped (77) where FUSE, fusepy, Xvfb or xdotool are missing or the test
# may not mount.
# Usage: hung_file_system_test.sh PATH/TO/hexlines PATH/TO/hanging_file_system.py
set -euo pipefail
hexlines=${1:?hexlines}
filesystem=${2:?hanging_file_system.py}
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
read -r -t 30 number <&3
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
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
  "$hexlines" >"$work/window.log" 2>&1 &
  window=$!
  main=$(window_of "$window" Form1) || {
    fail "no window"
    return 1
  }
  xdotool windowactivate --sync "$main" 2>/dev/null || true
}
# Types a path into the file dialog that opens with `keys`.
choose_file() {  # KEYS TITLE PATH
  xdotool key "$1"
  dialog=$(window_of "$window" "$2") || {
    fail "no $2 dialog"
    return 1
  }
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  xdotool type --delay 10 "$3"
  xdotool key Return
}
# Waits until the job's progress shows (the window is then in the hung call).
wait_for_progress() {
  window_of "$window" hexlines >/dev/null || fail "no progress while the file system hangs"
}
# Whether the program has ended as far as it can: gone, or its main thread
# gone (a FUSE write already sent is waited out by Linux even for a process
# being killed, and keeps the rest of it until the file system answers).
ended() {
  [[ ! -e /proc/$window ]] || [[ $(awk '/^State:/ { print $2 }' "/proc/$window/status" 2>/dev/null) == Z ]] ||
    [[ ! -e /proc/$window/task/$window ]]
}
# Ends the window with `how` and reports how long it took; a second is
# what users expect, ten is where it counts as stuck.
end_window() {  # HOW
  local start end
  start=$(date +%s%N)
  case $1 in
    SIGTERM) kill -TERM "$window" ;;
    windowclose) xdotool windowclose "$main" ;;
  esac
  for _ in $(seq 200); do
    ended && break
    sleep 0.05
  done
  end=$(date +%s%N)
  if ! ended; then
    fail "$1: still running after 10 s"
    kill -9 "$window"
    return
  fi
  touch "$work/release"  # the file system answers again
  local status=0
  wait "$window" || status=$?
  echo "$1: ended with $status after $(((end - start) / 1000000)) ms"
  ((status == 0)) || fail "$1: exit code $status"
}
save_output_to() {  # PATH
  xdotool mousemove --window "$main" 500 100 click 1
  xdotool type abc
  xdotool key ctrl+Return 2>/dev/null || true
  # String -> Hex, then Save Output As from the output area.
  xdotool mousemove --window "$main" 60 30 click 1
  xdotool mousemove --window "$main" 500 400 click 1
  choose_file ctrl+s "Save Output As" "$1"
  # The dialog asks whether to replace the existing file.
  if confirm=$(window_of "$window" "Save Output As") && [[ $confirm != "$dialog" ]]; then
    xdotool windowactivate --sync "$confirm" 2>/dev/null || true
    xdotool key alt+y
  fi
}
check_target() {  # WHAT
  local listing
  listing=$(ls -A "$work/writes")
  [[ $listing == old.txt ]] || fail "$1: the folder holds: $listing"
  [[ $(cat "$work/writes/old.txt") == old ]] || fail "$1: the old file changed"
  rm -f "$work/release"
}

echo "== Open of a file whose read never returns, then SIGTERM"
if start_window; then
  choose_file ctrl+o "Open File" "$work/reads/hang" && wait_for_progress
  end_window SIGTERM
fi

for how in SIGTERM windowclose; do
  echo "== Save whose writes never return, then $how"
  if start_window; then
    # Through a link: the file dialog does not take a new name in the FUSE
    # folder itself, and the save writes beside the link's target.
    ln -sfn "$work/writes/old.txt" "$work/link.txt"
    save_output_to "$work/link.txt" && wait_for_progress
    end_window "$how"
    check_target "$how"
  fi
done

((failures == 0)) || exit 1
echo "all passed"
