#!/usr/bin/env bash
# `make`, `make install` and `make uninstall` (GNU conventions: PREFIX, DESTDIR).
#   install.sh build BUILD WEB_BUILD PREFIX            as the user: builds and stages all
#   install.sh install BUILD WEB_BUILD PREFIX DESTDIR  (as root) only copies the staged files
#   install.sh uninstall PREFIX DESTDIR                takes back what install put there
# `sudo make install` compiles nothing and writes nothing into the checkout, so nothing in it
# ever belongs to root. The record of an installation stays in the installation
# (share/postmachine/install-manifest under PREFIX), so `make clean` or any other build in
# between cannot make the uninstall forget it; it lists the files and the folders the
# install created, which the uninstall removes once they are empty.
# Both builds are configured for this alone, never with -Werror: a packager's newer compiler
# must not fail on a warning of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

record_of() { echo "$1$2/share/postmachine/install-manifest"; }

# configure FOLDER CMAKE...: configures FOLDER afresh unless its last configuration had these
# very options, so a change of PREFIX rebuilds what carries it (the manual pages).
configure() {
  local folder=$1
  shift
  local options="$*"
  if [ -f "$folder/build.ninja" ] && [ "$(cat "$folder/postmachine-options" 2>/dev/null)" = "$options" ]; then
    return
  fi
  rm -rf "$folder"
  "$@" -B "$folder" >/dev/null
  echo "$options" >"$folder/postmachine-options"
}

# Debian's emscripten finds the Node.js modules it runs only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs

build() {
  local build=$1 web=$2 prefix=$3
  configure "$web" emcmake cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  cmake --build "$web"
  configure "$build" cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DPOSTMACHINE_WEB_PAGE="$(realpath "$web")/postmachine.html"
  cmake --build "$build"
  rm -rf "$build/stage"
  DESTDIR="$(realpath "$build")/stage" cmake --install "$build" --strip >/dev/null
  touch "$build/stage.stamp"
  echo "built for $prefix: now \`sudo make install\` (PREFIX=$prefix) copies it"
}

refuse() {
  echo "make install: $1" >&2
  echo "make install only copies: build it first as yourself with \`make PREFIX=$prefix\`," >&2
  echo "then \`sudo make install PREFIX=$prefix\`." >&2
  exit 1
}

# What the two builds and the install rules read. Ninja's own dry run cannot tell: the
# source globs that CMake re-checks make it always see work.
readonly kSources="CMakeLists.txt src web man packaging examples README.md"

install() {
  local build=$1 prefix=$3 destdir=$4
  local stage="$build/stage$prefix"
  [ -f "$build/stage.stamp" ] || refuse "nothing is built in $build/."
  [ -d "$stage" ] || refuse "$build/ is built for another PREFIX, not $prefix."
  local changed
  # shellcheck disable=SC2086
  changed=$(find $kSources -newer "$build/stage.stamp" -type f | head -n 3)
  [ -z "$changed" ] || refuse "the sources changed after the build ($(echo $changed))."

  local target="$destdir$prefix" record
  record=$(record_of "$destdir" "$prefix")
  local folders=() files=()
  # Folders already created by an earlier install stay this one's to remove.
  [ -f "$record" ] && mapfile -t folders < <(sed -n 's/^d //p' "$record")
  # The folders above PREFIX that do not exist yet, from the top down.
  local missing=() path=$target
  while [ ! -e "$path" ]; do
    missing=("$path" "${missing[@]}")
    path=$(dirname "$path")
  done
  local folder
  for folder in "${missing[@]}"; do
    mkdir -m 0755 "$folder"
    folder=${folder#"$destdir"}
    folders+=("${folder:-/}")
  done
  while IFS= read -r -d '' folder; do
    folder=${folder#"$stage"}
    [ -d "$target$folder" ] && continue
    mkdir -m 0755 "$target$folder"
    folders+=("$prefix$folder")
  done < <(cd "$stage" && find . -mindepth 1 -type d -printf '/%P\0' | sort -z)
  local file
  while IFS= read -r -d '' file; do
    command install -m "$(stat -c %a "$stage$file")" "$stage$file" "$target$file"
    files+=("$prefix$file")
  done < <(cd "$stage" && find . -type f -printf '/%P\0' | sort -z)
  mkdir -p "$(dirname "$record")"
  {
    [ ${#folders[@]} -eq 0 ] || printf 'd %s\n' "${folders[@]}" | sort -u
    printf 'f %s\n' "${files[@]}"
  } >"$record"
  chmod 0644 "$record"
  echo "installed into $target (\`make uninstall PREFIX=$prefix${destdir:+ DESTDIR=$destdir}\` takes it back)"
}

uninstall() {
  local prefix=$1 destdir=$2 record
  record=$(record_of "$destdir" "$prefix")
  [ -f "$record" ] || { echo "make uninstall: nothing installed by make install in $destdir$prefix" >&2; exit 1; }
  local files folders entry
  mapfile -t files < <(sed -n 's/^f //p' "$record")
  # The deepest folders first; one that holds something else stays.
  mapfile -t folders < <(sed -n 's/^d //p' "$record" | sort -r)
  for entry in "${files[@]}"; do rm -f -- "$destdir$entry"; done
  rm -f -- "$record"
  for entry in "${folders[@]}"; do rmdir -- "$destdir$entry" 2>/dev/null || true; done
  echo "removed what make install put into $destdir$prefix"
}

command=$1
shift
case $command in
  build | install | uninstall) "$command" "$@" ;;
  *) echo "install.sh: no command '$command'" >&2; exit 2 ;;
esac
