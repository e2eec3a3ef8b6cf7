#!/usr/bin/env bash
# Installs everything the build, the program, the tests and the packages need on a Debian 12
# machine.
# Safe to run again: it only asks apt for what is missing. 32-bit Wine is installed only
# where this host can execute 32-bit code (see host.sh); 64-bit Wine everywhere.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/host.sh"

packages=(
  cmake ninja-build g++ pkg-config python3
  libgtest-dev googletest zlib1g-dev libpng-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 xvfb openbox picom x11-utils x11-apps imagemagick xdotool
  # Reads the readout off the screen in the native program's tests, as another program would.
  tesseract-ocr tesseract-ocr-eng
  # Reads the clipboard back in the tests, as another program would.
  xclip
  libx11-dev libxtst-dev libxres-dev libxrandr-dev libxinerama-dev libxext-dev
  # The window managers the native program is tested under, two monitors (Xephyr inside
  # Xvfb) and the D-Bus sessions GNOME's and KDE's run in. Like everything here, kwin-x11
  # comes without recommends: KWin's common package recommends all of plasma-desktop.
  # Breeze is the decoration KWin draws by default.
  xfwm4 mutter kwin-x11 kwin-style-breeze metacity fluxbox icewm xserver-xephyr dbus procps
  # The tiling ones and awesome; sway runs headless with XWayland and its own bar, lets
  # root in with xhost and answers its IPC, which the desktop reads with Python's json;
  # grim takes its screenshots.
  awesome i3-wm sway xwayland x11-xserver-utils grim
  libbenchmark-dev libspng-dev libpixman-1-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  clang libclang-rt-14-dev
  # Wayland sessions for the native program's tests: the compositors with XWayland, a
  # private session bus, PipeWire and GStreamer for mutter's screen casts, Python's GLib
  # bindings for the compositors' D-Bus interfaces.
  mutter kwin-wayland kwin-style-breeze xwayland dbus dbus-x11
  pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  python3-gi gir1.2-glib-2.0
  # A Wayland program that reads the clipboard, in those sessions' tests.
  wl-clipboard
  dpkg-dev file lintian desktop-file-utils appstream unzip fontconfig
)
if orv_host_runs_i386; then packages+=(wine32:i386); fi

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [[ " ${missing[*]} " == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi
as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
