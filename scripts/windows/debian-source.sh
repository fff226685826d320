#!/usr/bin/env bash
# Unpacks Debian 12's source of a package into a folder, verified by apt
# against Debian's archive key, without touching the machine's package
# sources: the source index lives in a temporary folder that is removed after.
# Usage: scripts/windows/debian-source.sh PACKAGE DEST_DIR
# Prints the unpacked source folder.
set -euo pipefail
package=$1
dest=$2
mkdir -p "$dest"
existing=$(find "$dest" -maxdepth 1 -mindepth 1 -type d -name "${package}-*" | head -n1)
if [[ -n "$existing" ]]; then
  echo "$existing"
  exit 0
fi

apt_dir=$(mktemp -d)
trap 'rm -rf "$apt_dir"' EXIT
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
cat >"$apt_dir/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
LIST
options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root" -qq)
apt-get "${options[@]}" update >&2
(cd "$dest" && apt-get "${options[@]}" source "$package" >&2)
find "$dest" -maxdepth 1 -mindepth 1 -type d -name "${package}-*" | head -n1
