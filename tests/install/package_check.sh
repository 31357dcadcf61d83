#!/bin/sh
# Builds the Debian package with cpack (in a scratch folder) and checks that it
# holds the programs, layouts, manual, sample book, desktop entry and icon.
#   package_check.sh CPACK BUILD_DIR
set -eu
cpack="$1"
build="$2"
out="$(mktemp -d "${TMPDIR:-/tmp}/almanor-package.XXXXXX")"
trap 'rm -rf "$out"' EXIT
fail() {
  echo "package_check: $*" >&2
  exit 1
}
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  fail "cpack failed"
}
deb="$(ls "$out"/almanor_*.deb)" || fail "cpack made no almanor_*.deb"
[ "$(dpkg-deb -f "$deb" Package)" = almanor ] || fail "the package is not named almanor"
dpkg-deb -f "$deb" Depends | grep -q libqt6 || fail "the package depends on no Qt library"
dpkg-deb -c "$deb" | awk '{print $NF}' >"$out/contents"
for file in ./usr/bin/almanor ./usr/bin/almanor-cli ./usr/bin/almanor-report \
            ./usr/share/almanor/reports/RECIPEEDIT.html ./usr/share/almanor/reports/LABEL.html \
            ./usr/share/almanor/help/index.html ./usr/share/almanor/sample-book.json \
            ./usr/share/almanor/reference/maps/cofid.json \
            ./usr/share/applications/almanor.desktop \
            ./usr/share/icons/hicolor/scalable/apps/almanor.svg; do
  grep -qx "$file" "$out/contents" || fail "the package lacks $file"
done
echo "package_check: $(basename "$deb") holds the programs, layouts and manual"
