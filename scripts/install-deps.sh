#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the tests use. Idempotent: when everything is present it only
# asks dpkg and returns. Needs root or sudo for apt-get.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

cn_usage() {
  cat <<'EOF2'
usage: scripts/install-deps.sh [--fuzz] [--list]
  --fuzz   also the fuzzing toolchain (clang with libFuzzer), which scripts/fuzz.sh needs
  --list   print the packages, one a line, and install nothing
EOF2
}

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # libraries
  qtbase5-dev qtbase5-dev-tools libqt5svg5-dev libboost-system-dev zlib1g-dev libsqlite3-dev
  # interface scaling reads the X server's screens and input devices directly at start-up
  libxcb1-dev libxcb-randr0-dev libxcb-xinput-dev
  # time-zone data: log files are shown in the zone they were recorded in
  tzdata
  # the video export writes Motion-JPEG AVI files through OpenCV's video library
  libopencv-core-dev libopencv-videoio-dev
  # tests and benchmarks (iproute2 gives the test run its private loopback)
  libgtest-dev libgmock-dev libbenchmark-dev iproute2
  # display and OpenGL for the widget tests; Xlib for the remote framebuffer tests' pattern and read-back
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core fonts-dejavu-extra libx11-dev
  # the road test as real processes drives the program through X with Python's Xlib and xdotool
  python3 python3-xlib xdotool
  # real VNC servers for the remote framebuffer client tests
  tigervnc-standalone-server tigervnc-tools x11vnc
  # ffprobe, a second reader of the exported videos in the video export tests
  ffmpeg
)

list=false
while (($# > 0)); do
  case "$1" in
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --list) list=true ;;
    -h | --help) cn_usage; exit 0 ;;
    *) cn_usage_error "unknown argument: $1" ;;
  esac
  shift
done

if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  cn_say "all ${#packages[@]} packages are installed"
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || cn_fail "installing ${missing[*]} needs root: run this as root or install sudo"
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# apt's output is long: it goes whole to a log that is shown when a step fails, and a step shows only the lines that
# tell its progress (one per package), as they come.
log=$(mktemp -t install-deps.XXXXXX.log)
cn_on_exit 'rm -f "$log"'
# apt_step <lines to show (extended regex)> <command>...: a shown line that starts "Unpacking" or "Setting up" gets its
# count among the $total packages.
total="?"
apt_step() {
  local shown=$1 status
  shift
  set +e
  # dpkg writes into a pipe in blocks; line buffering lets each package's line through when it happens.
  "${sudo[@]}" stdbuf -oL "$@" 2>&1 | tee "$log" | awk -v shown="$shown" -v total="$total" '
    $0 !~ shown { next }
    /^Unpacking / { printf "    [%d/%s] unpacking %s\n", ++unpacked, total, $2; fflush(); next }
    /^Setting up / { printf "    [%d/%s] setting up %s\n", ++set_up, total, $3; fflush(); next }
    { print "    " $0; fflush() }'
  status=${PIPESTATUS[0]}
  set -e
  if ((status != 0)); then
    cat "$log" >&2
    return "$status"
  fi
}

cn_phase install "installing ${#missing[@]} packages with their dependencies: ${missing[*]}"
cn_say "reading the package lists (apt-get update)"
apt_step '^$' apt-get update
started=$SECONDS
cn_say "downloading (apt-get install --download-only)"
apt_step 'newly installed|^Need to get|^After this operation' \
  apt-get install -y --no-install-recommends --download-only "${missing[@]}"
# "3 upgraded, 475 newly installed, ...": both are unpacked and set up.
total=$(sed -n 's/^\([0-9][0-9]*\) upgraded, \([0-9][0-9]*\) newly installed.*/\1 \2/p' "$log" | awk '{print $1 + $2}')
cn_say "downloaded in $(cn_format_seconds $((SECONDS - started))); unpacking and setting up ${total:-the} packages" \
  "takes the rest"
total=${total:-?}
apt_step '^(Unpacking|Setting up) ' apt-get install -y --no-install-recommends "${missing[@]}"
