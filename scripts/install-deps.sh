#!/usr/bin/env bash
# Installs the Debian packages the build, the run and the tests need. Idempotent:
# packages already present are not fetched again.
set -euo pipefail
PKGS=(cmake g++ clang libclang-rt-14-dev make pkg-config googletest libgtest-dev libgmock-dev
  libfltk1.3-dev fluid libtinyxml-dev libsqlite3-dev sqlite3 libfreetype-dev libcups2-dev
  libjsoncpp-dev rapidjson-dev libcjson-dev libpng-dev zlib1g-dev libxft-dev
  xvfb xauth x11-apps imagemagick xdotool fonts-dejavu-core fonts-wqy-zenhei fonts-wqy-microhei
  socat lrzsz mosquitto mosquitto-clients cups-daemon cups-client python3-hl7
  ghostscript poppler-utils python3-pil cups libxml2-utils tftpd-hpa busybox ffmpeg mplayer)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
  -o DPkg::Lock::Timeout=300 "${missing[@]}"
