#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need. Idempotent: when everything is
# present it only asks dpkg and returns.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git ca-certificates
  # libraries
  qtbase5-dev qtbase5-dev-tools libqt5svg5-dev libboost-system-dev zlib1g-dev libsqlite3-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev libopencv-videoio-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev sqlite3 iproute2 procps
  # time-zone data: log files are shown in the zone they were recorded in
  tzdata
  # display and OpenGL for widget tests
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core fonts-dejavu-extra x11-utils xdotool
  # the real-process road test drives the program through X
  python3 python3-xlib
  # real VNC servers for the remote framebuffer client tests
  tigervnc-standalone-server tigervnc-tools x11vnc
  # video files read back in tests
  ffmpeg
  # fuzzing (libFuzzer)
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
