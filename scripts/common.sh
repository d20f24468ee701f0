# Sourced by the scripts. Each script announces its phases in one line with the time the phase usually takes, so
# that a long silence is never a mystery, and a failure names the phase it happened in. Tool output (CMake, the
# compiler, the tests) is never filtered; apt's shows one line a package, and all of it when a step fails.

cn_script=$(basename "$0")
cn_phase_name=""
cn_phase_start=$SECONDS
cn_exit_hooks=()

# Usual durations on a fresh Debian 12 machine without a compiler cache (2 cores | 8 cores, or one figure for any
# machine). The 2-core figures were measured on a quiet and on a loaded host; the 8-core ones are scaled from them.
# Installing is mostly unpacking and setting up, which one core does: the download takes seconds.
declare -A cn_usual=(
  [install]="1-6 min"
  [configure]="5 s | 3 s"
  [build]="16-26 min | 5-8 min"
  [quick-build]="6-26 min | 2-4 min"
  [program-build]="8-12 min | 3-4 min"
  [tests]="3.5-15 min | 1.5-5 min"
  [tsan-build]="2-10 min | 1-3 min"
  [tsan-tests]="1-2 min | 30 s"
  [bench-build]="12-18 min | 4-6 min"
  [benchmarks]="20-40 min | 20-40 min (one program at a time)"
  [fuzz-build]="2 min | 40 s"
)

cn_format_seconds() {
  local s=$1
  if ((s >= 60)); then printf '%dm%02ds' $((s / 60)) $((s % 60)); else printf '%ds' "$s"; fi
}

# cn_phase <key> <what is being done>: starts a phase; the previous one is reported done.
cn_phase() {
  cn_phase_done
  cn_phase_name=$1
  cn_phase_start=$SECONDS
  local usual=${cn_usual[$1]:-}
  if [[ "$usual" == *" | "* ]]; then usual="${usual/ | / on 2 cores, } on 8"; fi
  echo "==> $cn_script: $2${usual:+ (usually $usual)}"
}

cn_phase_done() {
  if [[ -n "$cn_phase_name" ]]; then
    echo "==> $cn_script: $cn_phase_name done in $(cn_format_seconds $((SECONDS - cn_phase_start)))"
    cn_phase_name=""
  fi
}

cn_say() { echo "==> $cn_script: $*"; }

# cn_fail <message>: stops the script with a message on stderr (not a phase failure: bad usage, missing pieces).
cn_fail() {
  cn_phase_name=""
  echo "$cn_script: $*" >&2
  exit 1
}

# cn_usage_error <message>: refuses an option or argument the script does not know, with its usage.
cn_usage_error() {
  cn_phase_name=""
  echo "$cn_script: $1" >&2
  cn_usage >&2
  exit 2
}

# cn_on_exit <command>: runs the command when the script ends, however it ends.
cn_on_exit() { cn_exit_hooks+=("$1"); }

cn_exit() {
  local status=$?
  set +e
  if ((status == 0)); then
    cn_phase_done
  elif [[ -n "$cn_phase_name" ]]; then
    echo "==> $cn_script: FAILED in phase \"$cn_phase_name\" after $(cn_format_seconds $((SECONDS - cn_phase_start))) (exit code $status)" >&2
  fi
  local hook
  for hook in "${cn_exit_hooks[@]}"; do eval "$hook"; done
  exit "$status"
}
trap cn_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# cn_require_display: stops with what to do when there is no display to show the program on.
cn_require_display() {
  if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    cn_fail "there is no display to show the program on (DISPLAY is not set): start this from a terminal of a" \
      "desktop session on this computer. The tests need no display: scripts/setup-and-test.sh"
  fi
}

# Compile jobs: every core unless CN_JOBS says otherwise.
cn_jobs() { echo "${CN_JOBS:-$(nproc)}"; }

# cn_build_dir <mode>: the build folder of a mode of build.sh ("" plain, --asan, --tsan, --bench).
cn_build_dir() { echo "build${1:+-${1#--}}"; }

# cn_has_target <build folder> <target>: whether the configured build knows the target.
# (grep reads to the end: with pipefail, -q would let ninja die of a closed pipe.)
cn_has_target() { ninja -C "$1" -t targets all 2>/dev/null | grep "^$2:" >/dev/null; }

# The simulated sonars of the tests and benchmarks bind the fixed sonar ports 52100 and 52102. As root a test or
# benchmark run gets a private network namespace with its own loopback, so neither another run nor a real sonar
# program on this machine can take the ports (the tests that bind them get one each besides); otherwise the ports are
# checked and a clash is said plainly.
cn_can_use_private_network() {
  [[ $(id -u) -eq 0 ]] && command -v unshare >/dev/null && command -v ip >/dev/null && unshare -n true 2>/dev/null
}

# cn_in_private_network <command>...: runs the command in a private network namespace when possible.
cn_in_private_network() {
  if cn_can_use_private_network; then
    unshare -n sh -c 'ip link set lo up && exec "$@"' cn-private-network "$@"
  else
    cn_warn_if_sonar_ports_taken
    "$@"
  fi
}

cn_warn_if_sonar_ports_taken() {
  command -v ss >/dev/null || return 0
  local taken
  taken=$(ss -H -ltun 2>/dev/null | awk '{print $5}' | grep -E ':(52100|52102)$' | sort -u | tr '\n' ' ' || true)
  if [[ -n "$taken" ]]; then
    cn_say "WARNING: the sonar ports are taken on this machine ($taken); tests and benchmarks that run a" \
      "simulated sonar will fail. Stop the program that holds them, or run as root (a private network is used then)."
  fi
}
