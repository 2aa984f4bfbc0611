# Shared by the project's scripts: moves to the top of the tree, installs what is missing, builds. A script finds it
# through its own path with the links resolved, so that a link to the script from elsewhere finds this tree. It reads
# it with `.`, which every shell knows, so that a script started by `sh script` comes this far and starts again under
# bash, with the same arguments and so the same exit code.
if [ -z "${BASH_VERSION:-}" ]; then
  if ! command -v bash >/dev/null 2>&1; then
    echo "$0 is a bash script, and there is no bash here: install bash and run it again" >&2
    exit 1
  fi
  exec bash "$0" "$@"
fi
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# One command, and every script that it runs, shares one log of the package manager and fetches the lists once.
if [[ -z ${ZIDERAV_COMMAND:-} ]]; then
  ZIDERAV_COMMAND="command $$ of $(date '+%F %T.%N')"
  export ZIDERAV_COMMAND ZIDERAV_INSTALL_LOG=$PWD/build/install.log
fi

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

  if ! command -v apt-get >/dev/null; then
    echo "Please install these (as Debian names them) and try again: ${missing[*]}" >&2
    exit 1
  fi
  local as_root=()
  if ((EUID != 0)); then
    as_root=(sudo)
    if ! command -v sudo >/dev/null; then
      echo "Could not install ${missing[*]}: they need root, and there is no sudo (install them as root)" >&2
      exit 1
    fi
  fi
  mkdir -p build
  echo "Installing ${missing[*]} (the package manager writes to $ZIDERAV_INSTALL_LOG)" >&2
  # The log begins with the command that fetched the package lists; a later script of the same command installs from
  # those lists.
  if [[ $(head -n 1 "$ZIDERAV_INSTALL_LOG" 2>/dev/null) != "$ZIDERAV_COMMAND" ]]; then
    echo "$ZIDERAV_COMMAND" >"$ZIDERAV_INSTALL_LOG"
    "${as_root[@]}" apt-get update -q >>"$ZIDERAV_INSTALL_LOG" 2>&1 || install_failed "${missing[@]}"
  fi
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" \
    >>"$ZIDERAV_INSTALL_LOG" 2>&1 || install_failed "${missing[@]}"
}

install_failed() {
  # Sudo asks for its password on the terminal, and says why it failed only in the log. Asked not to ask, it still
  # tells a user who may not use it at all from one who would have to give a password.
  local why=
  if ((EUID != 0)) && ! sudo -n true 2>/dev/null; then
    if [[ $(LC_ALL=C sudo -n -v 2>&1) != *"password is required"* ]]; then
      why=": they need root, and you may not use sudo (install them as root)"
    elif ! (exec </dev/tty) 2>/dev/null; then
      why=": they need root, and sudo could not ask for a password without a terminal (install them as root, or run"
      why+=" this from a terminal)"
    fi
  fi
  echo "Could not install $*$why; see $ZIDERAV_INSTALL_LOG" >&2
  exit 1
}

require_build_tools() {
  require g++:c++ cmake:cmake ninja-build:ninja libgtest-dev:gtest/gtest.h libgmock-dev:gmock/gmock.h
}

# configure PRESET
configure() {
  require_build_tools
  cmake --preset "$1" --log-level=WARNING >/dev/null
}

# build PRESET [TARGET...]
build() {
  local preset=$1
  shift
  [[ -f build/$preset/build.ninja ]] || configure "$preset"
  # Ninja says when it has checked the globs and found nothing to do; only a build with work shows its progress.
  cmake --build --preset "$preset" ${1:+--target "$@"} 2>&1 |
    sed -u '/^\[0\/[0-9]*\] Re-checking globbed directories\.\.\.$/d; /^ninja: no work to do\.$/d' >&2
}
