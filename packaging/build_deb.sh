#!/usr/bin/env bash
# Builds the Debian package from the install rules: a Release build with prefix /usr, laid
# out in a staging root, with the copyright and changelog Debian asks for, the run-time
# dependencies computed from the binary by dpkg-shlibdeps, checked by lintian.
#   build_deb.sh OUT_FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "$1")
build="$out/build"
root="$out/root"

# The page in a Release configuration of its own, whatever `make web` built before.
export NODE_PATH=/usr/share/nodejs
rm -rf "$out/web"
emcmake cmake -S . -B "$out/web" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out/web" >/dev/null
page="$out/web/postmachine.html"

# Built afresh with Debian's own compiler and linker flags (hardening among them), so the
# package never depends on what was built before.
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DPOSTMACHINE_WEB_PAGE="$page" >/dev/null
cmake --build "$build" >/dev/null
rm -rf "$root"
DESTDIR="$root" cmake --install "$build" --strip >/dev/null

version="$(cat "$build/VERSION")-1"
arch=$(dpkg --print-architecture)
doc="$root/usr/share/doc/postmachine"
install -m 0644 packaging/copyright "$doc/copyright"
sed "s/@VERSION@/$version/" packaging/changelog | gzip -9n > "$doc/changelog.Debian.gz"
chmod 0644 "$doc/changelog.Debian.gz"

# dpkg-shlibdeps reads the package's name from a debian/control of its own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian"
printf 'Source: postmachine\n\nPackage: postmachine\nArchitecture: any\n' > "$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O "$root/usr/bin/postmachine" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')

mkdir -p "$root/DEBIAN"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@DEPENDS@/$depends/" \
  -e "s/@SIZE@/$(du -sk --exclude=DEBIAN "$root" | cut -f1)/" packaging/control > "$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

package="$out/postmachine_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
lintian --fail-on error "$package"
echo "$package"
