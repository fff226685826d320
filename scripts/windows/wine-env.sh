# Sourced: a desktop and a wine of their own for this run. An Xvfb display
# that Xvfb itself finds free, with openbox on it, started before wine so
# that wine's desktop is the display's size; then a wine prefix in FOLDER
# (made anew, removed at exit), Korean Windows (ANSI code page 949) as the
# tool's users have it, quiet and with no Mono or Gecko installer.
# Usage: source scripts/windows/wine-env.sh FOLDER
# Leaves DISPLAY and WINEPREFIX exported; the caller may add to
# windows_cleanup_pids the processes to end at exit.
wine_folder=$1
windows_cleanup_pids=()
windows_cleanup() {
  kill "${windows_cleanup_pids[@]}" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$wine_folder"
}
trap windows_cleanup EXIT
rm -rf "$wine_folder"
mkdir -p "$wine_folder"

Xvfb -displayfd 1 -screen 0 1400x800x24 -nolisten tcp >"$wine_folder/display" 2>"$wine_folder/xvfb.log" &
windows_cleanup_pids+=($!)
for _ in $(seq 200); do
  [[ -s "$wine_folder/display" ]] && break
  if ! kill -0 "${windows_cleanup_pids[0]}" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$wine_folder/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
[[ -s "$wine_folder/display" ]] || { echo "Xvfb gave no display within 10 s" >&2; exit 1; }
DISPLAY=:$(head -n1 "$wine_folder/display")
export DISPLAY
openbox >"$wine_folder/openbox.log" 2>&1 &
windows_cleanup_pids+=($!)

export WINEPREFIX="$wine_folder/prefix"
export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ko_KR.UTF-8
# One wine server for the whole run, started first and kept until the end:
# the tests do not each pay for a cold start.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot --init >/dev/null 2>&1
