# The parts that scripts/build-dosbox and scripts/build-dosbox-x share, sourced by both: the
# source package fetched from Debian's source archive through an apt configuration of its
# own, the device's files copied into the emulator's tree, and libsigma400 built for the link.
# The sourcing script sets `name` (for messages), `out` (its folder under the build folder),
# `root` and `build`, and defines nothing these names take.

say() { echo "$name: $*"; }
fail() {
  echo "$name: $*" >&2
  exit 1
}

keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# need TOOL...: fails naming the tools that are missing, and the setup group that brings them.
need() {
  local group=$1 missing=()
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  [ -x /usr/lib/apt/apt-helper ] || missing+=(apt-helper)
  [ -f "$keyring" ] || missing+=("$keyring")
  pkg-config --exists libpng unicorn 2>/dev/null || missing+=("libpng and unicorn (pkg-config)")
  [ ${#missing[@]} -eq 0 ] || fail "missing: ${missing[*]}; run scripts/setup $group"
}

# fetch_source PACKAGE CODENAME DOWNLOAD FILE=SHA256...: the source package's files from
# CODENAME on the mirror that the machine's apt uses for its own release, into DOWNLOAD. apt
# checks the signed Release file and the Sources index; each file must then match the hash in
# that index and the one given. Done when DOWNLOAD already holds them all, verified.
fetch_source() {
  local package=$1 codename=$2 download=$3
  shift 3
  local wanted=("$@") pair file sum ok=1
  for pair in "${wanted[@]}"; do
    file=${pair%%=*} sum=${pair#*=}
    [ -f "$download/$file" ] && echo "$sum  $download/$file" | sha256sum --check --status || ok=""
  done
  [ -z "$ok" ] || return 0

  local own
  own=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$own" ] || fail "/etc/os-release names no Debian release (VERSION_CODENAME)"
  # The mirror of the machine's own entry for its release, named by codename or by suite.
  local mirror
  mirror=$( (apt-get indextargets --format '$(REPO_URI)' "Release: $own" "Target-Of: deb"
    apt-get indextargets --format '$(REPO_URI)' "Codename: $own" "Target-Of: deb") |
    head -n 1)
  [ -n "$mirror" ] || fail "the machine's apt sources have no entry for $own to take the source from"

  local apt=$out/apt
  rm -rf "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
  echo "deb-src [signed-by=$keyring] $mirror $codename main" >"$apt/sources.list"
  # apt downloads as its own unprivileged user when run as root: let it write here.
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown -R _apt "$apt"; fi
  local apt_options=(-o "Dir::Etc::sourcelist=$apt/sources.list"
    -o "Dir::Etc::sourceparts=$apt/sources.list.d" -o "Dir::State::Lists=$apt/lists"
    -o "Dir::Cache=$apt/cache")

  say "fetching the source index of $codename ($mirror)"
  apt-get "${apt_options[@]}" -q update >"$out/apt.log" 2>&1 ||
    { cat "$out/apt.log" >&2; fail "apt-get update failed"; }
  local uris
  uris=$(apt-get "${apt_options[@]}" -q source --print-uris "$package" 2>>"$out/apt.log") ||
    fail "apt found no source package $package for $codename (apt.log: $out/apt.log)"
  rm -rf "$download" "$download.tmp"
  mkdir -p "$download.tmp"
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$download.tmp"; fi
  for pair in "${wanted[@]}"; do
    file=${pair%%=*} sum=${pair#*=}
    # The file's address and the hash that the signed index gives it.
    local line uri hash
    line=$(grep -F "' $file " <<<"$uris" || true)
    [ -n "$line" ] || fail "Debian's $package source for $codename has no $file (apt.log: $out/apt.log)"
    uri=$(echo "$line" | cut -d"'" -f2)
    hash=$(echo "$line" | awk '{print $4}')
    [ "$hash" = "SHA256:$sum" ] || fail "the index gives $file the hash $hash, not SHA256:$sum"
    say "downloading $file"
    /usr/lib/apt/apt-helper -o "Dir::State::Lists=$apt/lists" download-file "$uri" \
      "$download.tmp/$file" "$hash" >>"$out/apt.log" 2>&1 ||
      { rm -rf "$download.tmp"; cat "$out/apt.log" >&2; fail "the download of $file failed"; }
    echo "$sum  $download.tmp/$file" | sha256sum --check --status ||
      { rm -rf "$download.tmp"; fail "$file does not match its hash"; }
  done
  mv "$download.tmp" "$download"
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

# build_library JOBS: libsigma400 in the build folder, its path in `library`.
build_library() {
  say "building libsigma400 in $build"
  [ -f "$build/CMakeCache.txt" ] || run cmake -S "$root" -B "$build"
  run cmake --build "$build" --target sigma400_static --parallel "$1"
  library=$build/lib/libsigma400.a
  [ -f "$library" ] || fail "the build made no $library"
}
