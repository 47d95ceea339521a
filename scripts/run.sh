#!/usr/bin/env bash
# Installs what is missing, builds Feeder Bench (Release), installs it and starts its window.
# Run as root on Debian 12: from a root shell (su -) as  scripts/run.sh, or as  sudo scripts/run.sh
# With FB_WITH_SANE=1 the SANE bridge for real scanners is installed too (the program then asks
# at start-up which scanner to use, and remembers the choice).
#
# The program goes to /usr/local (the command "feederbench", its entry in the desktop's
# application menu, its icon); the virtual feeder goes into the data-source folder
# "/Library/Image Capture/TWAIN Data Sources", where it is the only scanner, so the program
# takes it at start-up without asking. The window is started as the user who called sudo, never
# as root: for the user who called sudo or su (their login session), when a display is there;
# otherwise the script says exactly how to start it.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "run.sh must run as root: from a root shell (su -) run  $0  or use  sudo $0" >&2
  exit 1
fi

bash scripts/install-deps.sh

build=${FB_RUN_BUILD_DIR:-build-release}
# By default the SANE bridge stays out: the virtual feeder is then the only scanner.
sane=OFF
[ "${FB_WITH_SANE:-0}" = 1 ] && sane=ON
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFEEDERBENCH_TESTS=OFF \
  -DFEEDERBENCH_DESKTOP=ON -DFEEDERBENCH_SANE="$sane"
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" --prefix /usr/local

# The desktop's menus learn of the new entry and icon.
command -v update-desktop-database >/dev/null && update-desktop-database -q /usr/local/share/applications || true
command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t /usr/local/share/icons/hicolor || true

echo
echo "Feeder Bench is installed: start it with the command  feederbench"
echo "or from the application menu."

# The user to start the window for: the one who called sudo, else the one whose login session
# this root shell runs in (su keeps the login user id).
user=${SUDO_USER:-}
if [ -z "$user" ] && [ -r /proc/self/loginuid ]; then
  login=$(cat /proc/self/loginuid)
  if [ "$login" != 4294967295 ] && [ "$login" != 0 ]; then
    user=$(getent passwd "$login" | cut -d: -f1 || true)
  fi
fi
how="To start it, log in to the desktop as an ordinary user and run  feederbench  in a terminal
(or choose it in the application menu); without a display use  feederbench-cli --help."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is available here, so the window is not started now."
  echo "$how"
  exit 0
fi
if [ -z "$user" ] || [ "$user" = root ]; then
  echo "The window is not started as root."
  echo "$how"
  exit 0
fi

home=$(getent passwd "$user" | cut -d: -f6)
echo "Starting the window for $user ..."
# Only what the window needs from the caller's session is handed on, as plain values.
exec runuser -u "$user" -- env HOME="$home" USER="$user" LOGNAME="$user" \
  DISPLAY="${DISPLAY:-}" WAYLAND_DISPLAY="${WAYLAND_DISPLAY:-}" \
  XAUTHORITY="${XAUTHORITY:-$home/.Xauthority}" \
  XDG_RUNTIME_DIR="/run/user/$(id -u "$user")" \
  LANG="${LANG:-C.UTF-8}" LANGUAGE="${LANGUAGE:-}" LC_ALL="${LC_ALL:-}" \
  LC_MESSAGES="${LC_MESSAGES:-}" \
  /usr/local/bin/feederbench
