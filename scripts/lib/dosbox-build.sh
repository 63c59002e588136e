# The parts that scripts/build-dosbox and scripts/build-dosbox-x share, sourced by both: the
# check for their tools, the device's files copied into the emulator's tree, and libsigma400
# built for the link (the source itself comes through scripts/fetch-debian-source).
# The sourcing script sets `name` (for messages), `out` (its folder under the build folder),
# `root` and `build`, and defines nothing these names take.

say() { echo "$name: $*"; }
fail() {
  echo "$name: $*" >&2
  exit 1
}

keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# need GROUP TOOL...: fails naming the tools that are missing, and the setup group that brings them.
need() {
  local group=$1 missing=()
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  [ -x /usr/lib/apt/apt-helper ] || missing+=(apt-helper)
  [ -f "$keyring" ] || missing+=("$keyring")
  pkg-config --exists libpng 2>/dev/null || missing+=("libpng (pkg-config)")
  [ ${#missing[@]} -eq 0 ] || fail "missing: ${missing[*]}; run scripts/setup $group"
}

# copy_device ADAPTER HARDWARE-DIR: the device and ADAPTER into the emulator's hardware
# folder, each only when it changed, so that make rebuilds only what must.
copy_device() {
  local adapter=$1 dir=$2
  local pair
  for pair in "sigma400_device.h:$root/dosbox/device/sigma400_device.h" \
    "sigma400_device.cpp:$root/dosbox/device/sigma400_device.cpp" \
    "sigma400_adapter.cpp:$adapter"; do
    cmp -s "${pair#*:}" "$dir/${pair%%:*}" || cp "${pair#*:}" "$dir/${pair%%:*}"
  done
}

log=$out/build.log
run() {
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "$* failed (the whole log: $log)"
  fi
}

# build_library JOBS: libsigma400 in the build folder; in `sigma400_libs` what links it.
build_library() {
  say "building libsigma400 in $build"
  [ -f "$build/CMakeCache.txt" ] || run cmake -S "$root" -B "$build"
  run cmake --build "$build" --target sigma400_static --parallel "$1"
  local library=$build/lib/libsigma400.a
  [ -f "$library" ] || fail "the build made no $library"
  # The Unicorn the library was built with: the build's own (scripts/build-unicorn), unless
  # it was configured to take the machine's.
  local unicorn_libs
  unicorn_libs=$(PKG_CONFIG_PATH=$build/unicorn/prefix/lib/pkgconfig pkg-config --libs --static unicorn)
  sigma400_libs="$library $unicorn_libs $(pkg-config --libs libpng) -lstdc++ -lm"
}
