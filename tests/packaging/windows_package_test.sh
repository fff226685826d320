#!/usr/bin/env bash
# Checks the Windows packages the way a Windows user meets them: the ZIP's
# files (Qt's DLLs and plugins, both translations, the licences), the
# programs' one version record each, and the installer run silently under
# wine: 64-bit, installed under Program Files with its Start menu entry,
# its uninstaller registered in the 64-bit registry, the licence on its
# first page, and everything gone again after the uninstaller.
# Usage: tests/packaging/windows_package_test.sh BUILD_DIR SCRATCH_DIR
#   (wine set up as scripts/windows/wine-env.sh leaves it)
set -euo pipefail
build=$(realpath "${1:?the build folder that cpack ran in}")
scratch=${2:?a scratch folder}
here=$(cd "$(dirname "$0")" && pwd)
failures=0
check() {  # check "what" command...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

zip=$(ls "$build"/hexlines-*-win64.zip)
installer=$(ls "$build"/hexlines-*-win64.exe)
version=$(basename "$zip" -win64.zip)
version=${version#hexlines-}

echo "== the ZIP"
listing=$(unzip -Z1 "$zip")
for file in bin/hexlines.exe bin/hexlines-cli.exe bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll \
  bin/platforms/qwindows.dll bin/styles/qwindowsvistastyle.dll bin/translations/qtbase_ko.qm \
  share/hexlines/translations/hexlines_ko.qm LICENSE.txt licenses/THIRD-PARTY.txt licenses/LGPL-3.0.txt \
  licenses/Apache-2.0.txt licenses/utf8proc.txt licenses/winpthreads.txt; do
  check "holds $file" grep -qx "hexlines-$version-win64/$file" <<<"$listing"
done
check "no mingw runtime DLL beside the programs" bash -c '! grep -qiE "/(libstdc|libgcc|libwinpthread)[^/]*\.dll$" <<<"$0"' "$listing"
unpacked="$scratch/zip"
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
bin="$unpacked/hexlines-$version-win64/bin"
check "LICENSE.txt is the GPL" grep -q "GNU GENERAL PUBLIC LICENSE" "$unpacked/hexlines-$version-win64/LICENSE.txt"

echo "== the version records"
expected_record="file $version / product $version / type 1 / os 0x4 / flags 0x0
table 041203B5
CompanyName=
FileDescription=
FileVersion=$version
InternalName=
LegalCopyright=
LegalTrademarks=
OriginalFilename=
ProductName=
ProductVersion=$version
Comments=
translation 0x0412 949"
for program in hexlines.exe hexlines-cli.exe; do
  resources=$(wrestool -l "$bin/$program")
  check "$program: one version record, in Korean (1042)" \
    [ "$(grep -- '--type=16 ' <<<"$resources" | sed 's/ \[.*//')" = "--type=16 --name=1 --language=1042" ]
  check "$program: the icon MAINICON, in Korean" grep -q -- "--type=14 --name='MAINICON' --language=1042" <<<"$resources"
  wrestool -x --raw --type=16 --language=1042 "$bin/$program" >"$scratch/record.bin"
  record=$(python3 "$here/windows_version_record.py" "$scratch/record.bin")
  check "$program: the record is $version with the string table 041203B5" [ "$record" = "$expected_record" ]
done

echo "== the programs from the ZIP"
check "hexlines-cli.exe converts Hangul under code page 949" \
  [ "$(printf '\xed\x95\x9c\xea\xb8\x80\n' | iconv -f UTF-8 -t CP949 | wine "$bin/hexlines-cli.exe" to-hex | tr -d '\r')" = "C7D1B1DB" ]

echo "== the installer"
check "the installer is a 64-bit program" bash -c 'file -b "$0" | grep -q "^PE32+ executable (GUI) x86-64"' "$installer"
nsi=$(ls "$build"/_CPack_Packages/win64/NSIS/project.nsi)
check "its licence page shows the GPL" bash -c 'grep -E "MUI_PAGE_LICENSE \"[^\"]*/LICENSE\"" "$0" |
  sed -E "s/.*MUI_PAGE_LICENSE \"([^\"]*)\".*/\1/" | xargs grep -q "GNU GENERAL PUBLIC LICENSE"' "$nsi"
check "it offers to put the programs on PATH" bash -c 'grep -q "StrCmp \"ON\" \"ON\" 0 noOptionsPage" "$0" &&
  grep -q "Add hexlines to the system PATH for all users" "$(dirname "$0")/NSIS.InstallOptions.ini"' "$nsi"
program_files="$WINEPREFIX/drive_c/Program Files/hexlines"
check "a silent install succeeds" wine "$installer" /S
check "it installs under Program Files (not x86)" test -f "$program_files/bin/hexlines.exe"
check "with Qt's Korean buttons" test -f "$program_files/bin/translations/qtbase_ko.qm"
check "and the licences" test -f "$program_files/LICENSE.txt" -a -f "$program_files/licenses/LGPL-3.0.txt"
shortcut=$(find "$WINEPREFIX/drive_c" -name hexlines.lnk -path '*Start Menu*' | head -n1)
check "with a Start menu entry" test -n "$shortcut"
check "and an uninstaller" test -f "$program_files/Uninstall.exe"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\hexlines'
check "registered in the 64-bit registry" bash -c 'wine reg query "$0" /v UninstallString /reg:64 | grep -q Uninstall.exe' "$uninstall_key"
check "the installed hexlines-cli.exe runs" [ "$(printf 'ab\n' | wine "$program_files/bin/hexlines-cli.exe" to-hex | tr -d '\r')" = "6162" ]
check "a silent uninstall starts" wine "$program_files/Uninstall.exe" /S
# The uninstaller goes on from a copy of itself, as NSIS's do, so its end
# is the folder's going.
gone() {
  for _ in $(seq 600); do
    [[ -e "$program_files" ]] || return 0
    sleep 0.1
  done
  return 1
}
check "and within a minute leaves nothing behind" gone
check "nor its Start menu entry" test ! -e "$shortcut"
check "nor its registration" bash -c '! wine reg query "$0" /reg:64 >/dev/null 2>&1' "$uninstall_key"

if ((failures > 0)); then
  echo "$failures check(s) of the Windows packages failed"
  exit 1
fi
echo "the Windows packages are as a user should find them"
