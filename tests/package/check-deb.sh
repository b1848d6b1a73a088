#!/bin/sh
# Builds the Debian package from the build tree with CPack (as make package
# does, into a folder of its own) and inspects it: the files it installs,
# its control fields, the desktop entry, and quenra-cli run from the
# unpacked package finding its libraries and catalogue there.
#
#   check-deb.sh <build folder>
set -eu

build=$(cd "$1" && pwd)
work="$build/package-test"
rm -rf "$work"
mkdir -p "$work"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/quenra_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no quenra_*.deb in $work"
echo "package: $deb"

dpkg-deb -c "$deb" >"$work/contents"
for entry in \
  ./usr/lib/quenra/Quenra ./usr/lib/quenra/quenra-cli \
  ./usr/lib/quenra/libTessaro.so ./usr/lib/quenra/libOstrel.so ./usr/lib/quenra/libPandrel.so \
  ./usr/lib/quenra/format.fcfg ./usr/lib/quenra/format.res \
  ./usr/share/applications/quenra.desktop \
  ./usr/share/icons/hicolor/scalable/apps/quenra.svg; do
  grep -q " $entry\$" "$work/contents" || fail "the package lacks $entry"
done
for size in 16 32 48 64 128 256; do
  grep -q " ./usr/share/icons/hicolor/${size}x${size}/apps/quenra.png\$" "$work/contents" \
    || fail "the package lacks the ${size}x${size} icon"
done
for program in Quenra quenra-cli; do
  grep -q " ./usr/bin/$program -> \.\./lib/quenra/$program\$" "$work/contents" \
    || fail "/usr/bin/$program is no link to /usr/lib/quenra/$program"
done
if grep -qE "Test|_tests|\.a\$|/include/" "$work/contents"; then
  fail "the package holds test programs, static libraries or headers"
fi

[ "$(dpkg-deb -f "$deb" Package)" = quenra ] || fail "Package is not quenra"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
[ -n "$(dpkg-deb -f "$deb" Version)" ] || fail "no Version"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libqt6core6 libqt6widgets6 libavcodec libavformat libdvdread; do
  echo "$depends" | grep -q "$library" || fail "Depends lacks $library (dpkg-shlibdeps)"
done
if echo "$depends" | grep -qiE "tessaro|ostrel|pandrel|wendlo|lintrow"; then
  fail "Depends names the package's own libraries"
fi

unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"
entry="$unpacked/usr/share/applications/quenra.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
mime=$(sed -n 's/^MimeType=//p' "$entry")
for type in video/mp4 video/x-matroska audio/mpeg audio/flac application/x-iso9660-image; do
  echo "$mime" | grep -q "$type;" || fail "the desktop entry does not open $type"
done
grep -q '^Exec=Quenra ' "$entry" || fail "the desktop entry does not start Quenra"
grep -q '^Icon=quenra$' "$entry" || fail "the desktop entry names no quenra icon"

# Run from the unpacked package: its own libraries and catalogue, not the
# build tree's.
if ldd "$unpacked/usr/lib/quenra/quenra-cli" | grep -q "$build/lib"; then
  fail "quenra-cli still loads libraries from the build tree"
fi
ldd "$unpacked/usr/lib/quenra/quenra-cli" | grep -q "not found" && fail "quenra-cli misses a library"
presets=$("$unpacked/usr/bin/quenra-cli" presets) || fail "the packaged quenra-cli does not run"
echo "$presets" | grep -q "MP4 Video" || fail "the packaged quenra-cli does not find its catalogue"
echo "package ok"
