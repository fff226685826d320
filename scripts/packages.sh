# Debian packages the project needs, by purpose; sourced by the scripts.
# shellcheck disable=SC2034
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config ca-certificates libhwy-dev libutf8proc-dev)
GUI_PACKAGES=(qt6-base-dev qt6-base-private-dev libgl-dev libxcb1-dev libwayland-dev wayland-protocols fonts-nanum qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
TEST_PACKAGES=(libgtest-dev locales time clang-format git xvfb dbus-daemon at-spi2-core python3-pyatspi librsvg2-bin xclip
  orca speech-dispatcher espeak-ng dbus-x11 openbox xdotool xxd bsdextrautils ibus ibus-hangul libglib2.0-bin
  qt6-wayland weston sway wl-clipboard
  fuse3 python3-fusepy x11-utils)
SANITIZE_PACKAGES=(clang-14 libclang-rt-14-dev)
PACKAGE_PACKAGES=(dpkg-dev file lintian desktop-file-utils appstream man-db groff-base bash-completion qt6-qpa-plugins)
BENCH_PACKAGES=(libbenchmark-dev xxd coreutils)
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev xz-utils locales nsis zip unzip file icoutils
  xvfb openbox xdotool x11-apps imagemagick xclip)
