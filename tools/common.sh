# Shared by the project's scripts: moves to the top of the tree, installs what is missing, builds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# require PACKAGE:EVIDENCE...   EVIDENCE is a command, a header if it ends in .h, or a path (a pattern) if it begins with /.
require() {
  local entry evidence missing=()
  for entry in "$@"; do
    evidence=${entry#*:}
    case $evidence in
      /*) compgen -G "$evidence" >/dev/null ;;
      *.h) c++ -E -x c++ -include "$evidence" /dev/null >/dev/null 2>&1 ;;
      *) command -v "$evidence" >/dev/null ;;
    esac || missing+=("${entry%%:*}")
  done
  ((${#missing[@]})) || return 0

  local as_root=()
  ((EUID == 0)) || as_root=(sudo)
  if ! command -v apt-get >/dev/null || ! command -v "${as_root[0]:-true}" >/dev/null; then
    echo "Please install these (as Debian names them) and try again: ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}" >&2
  "${as_root[@]}" apt-get update -qq >&2
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
}

# configure PRESET
configure() {
  require g++:c++ cmake:cmake ninja-build:ninja libgtest-dev:gtest/gtest.h libgmock-dev:gmock/gmock.h
  cmake --preset "$1" --log-level=WARNING >/dev/null
}

# build PRESET [TARGET...]
build() {
  local preset=$1
  shift
  [[ -f build/$preset/build.ninja ]] || configure "$preset"
  cmake --build --preset "$preset" ${1:+--target "$@"} >&2
}
