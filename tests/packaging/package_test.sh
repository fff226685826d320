#!/usr/bin/env bash
# Checks the Debian package the way a user meets it, without installing it:
# lintian, then the package unpacked into a scratch root, its programs run
# from there, and its desktop files, icons, manual pages and completion at
# their places and valid.
# Usage: tests/packaging/package_test.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "${1:?the .deb to check}")
id=io.github.hexlines.hexlines
failures=0
check() {  # check "what" command...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

echo "== lintian"
# Errors fail the check; warnings are shown (docs/guide.md says which remain and why).
lintian --fail-on error --tag-display-limit 0 "$deb" || failures=$((failures + 1))

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
export PATH="$root/usr/bin:$PATH"

echo "== the unpacked programs"
check "hexlines-cli --version" [ "$(hexlines-cli --version)" = "hexlines-cli $(dpkg-deb -f "$deb" Version)" ]
# Qt's Wayland plugin, loaded at run time: no linker asks for it.
check "recommends qt6-wayland" grep -qw qt6-wayland <<<"$(dpkg-deb -f "$deb" Recommends)"
check "to-hex and from-hex round trip" \
  [ "$(printf 'abc\r\n\x01\xff' | hexlines-cli to-hex | hexlines-cli from-hex | od -An -tx1 | tr -d ' \n')" = "6162630d0a01ff" ]
window_closes() {
  # The window opens offscreen; it is closed as a window manager would, by SIGTERM's clean quit.
  QT_QPA_PLATFORM=offscreen timeout 20 hexlines &
  local pid=$!
  sleep 2
  kill -0 "$pid" || return 1
  kill -TERM "$pid"
  wait "$pid"
}
check "the window starts and ends with status 0" window_closes

echo "== files at their places"
for path in usr/bin/hexlines usr/bin/hexlines-cli \
            usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/$id.svg \
            usr/share/man/man1/hexlines.1.gz usr/share/man/man1/hexlines-cli.1.gz \
            usr/share/bash-completion/completions/hexlines-cli \
            usr/share/doc/hexlines/copyright usr/share/doc/hexlines/changelog.gz \
            usr/share/hexlines/translations/hexlines_ko.qm; do
  check "$path" [ -s "$root/$path" ]
done
for size in 16 22 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  check "icon ${size}x${size}" [ "$(file -b "$png" | grep -o "$size x $size")" = "$size x $size" ]
done

echo "== desktop entry, metainfo, manual pages"
check "desktop-file-validate" [ -z "$(desktop-file-validate "$root/usr/share/applications/$id.desktop" 2>&1)" ]
check "appstreamcli validate" appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
for page in hexlines hexlines-cli; do
  check "man page $page renders without warnings" \
    [ -z "$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -ww -man -Tutf8 -z 2>&1)" ]
  check "man -l $page" [ -n "$(man -l "$root/usr/share/man/man1/$page.1.gz" 2>/dev/null | grep -m1 -F "$page")" ]
done

echo "== bash completion"
completions() {  # completions "hexlines-cli fr" -> the words offered
  bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    COMP_LINE=$2; COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"; [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _hexlines_cli hexlines-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    echo "${COMPREPLY[*]}"' _ "$root/usr/share/bash-completion/completions/hexlines-cli" "$1"
}
check "subcommands" [ "$(completions 'hexlines-cli ')" = "to-hex from-hex" ]
check "--start" [ "$(completions 'hexlines-cli from-hex --st')" = "--start" ]
check "code page names" [ "$(completions 'hexlines-cli to-hex --code-page EUC')" = "EUC-KR" ]
check "files after the subcommand" [ "$(cd "$root/usr/share/doc/hexlines" && completions 'hexlines-cli to-hex cop')" = "copyright" ]

echo "package: $failures failed"
[ "$failures" -eq 0 ]
