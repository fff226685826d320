# Sourced: a wine of its own for this run. Headless, quiet, in a temporary
# prefix removed at exit; Korean Windows (ANSI code page 949), as the tool's
# users have it.
wine_prefix=$(mktemp -d "${TMPDIR:-/tmp}/hexlines-wine.XXXXXX")
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$wine_prefix"' EXIT
export WINEPREFIX="$wine_prefix/prefix"
export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer
export LANG=ko_KR.UTF-8
# One wine server for the whole run, started first and kept until the end:
# the tests do not each pay for a cold start.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot --init >/dev/null 2>&1
