#!/usr/bin/env bash
# The code-page tests run under Korean locales (8-bit ones, and UTF-8 for
# wine, which takes its Windows code page from the locale); generate them
# when absent.
set -euo pipefail
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
have=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]')
for locale_def in "ko_KR CP949 ko_KR.cp949" "ko_KR EUC-KR ko_KR.euckr" "en_US UTF-8 en_US.utf8" "ko_KR UTF-8 ko_KR.utf8"; do
  read -r input charmap name <<<"$locale_def"
  grep -qx "${name,,}" <<<"$have" || "${as_root[@]}" localedef -i "$input" -f "$charmap" "${input}.${charmap}"
done
