#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache lld
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-declarative-dev qt6-shadertools-dev qt6-5compat-dev qt6-svg-dev
  qt6-declarative-dev-tools qml6-module-qtqml
  qt6-image-formats-plugins qt6-multimedia-dev qt6-webengine-dev libqt6webenginecore6-bin libqt6opengl6-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-window qml6-module-qtquick-layouts qml6-module-qtquick-shapes
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qml6-module-qtqml-workerscript qml6-module-qt5compat-graphicaleffects
  qml6-module-qtmultimedia qml6-module-qtqml-models
  libmozjs-102-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libtag1-dev libcurl4-openssl-dev nlohmann-json3-dev libssl-dev libzip-dev zlib1g-dev
  libqrencode-dev libcpp-httplib-dev libicu-dev qtkeychain-qt6-dev libkissfft-dev
  libpulse-dev
  zbar-tools
  xvfb xauth libgl1-mesa-dri fonts-noto-cjk pulseaudio ffmpeg sox espeak-ng
  libsecret-1-0 gnome-keyring dbus-bin dbus-daemon
  fonts-inter fonts-jetbrains-mono fonts-dejavu-core dbus
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

need_node=0
command -v node >/dev/null 2>&1 || need_node=1
command -v npm >/dev/null 2>&1 || need_node=1
if [ "$need_node" = 1 ]; then
  missing+=(nodejs npm)
fi

if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
  echo "install-deps: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
