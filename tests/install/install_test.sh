#!/usr/bin/env bash
# install_test.sh tree|deb BUILD SOURCE MIME_PROBE
#   tree: cmake --install into a temporary prefix; the desktop entry validates, the MIME type
#         builds into a database that knows a renamed worksheet by its content.
#   deb:  cpack -G DEB, the package installed into a scratch root, quorbel-calc run from there.
set -euo pipefail

kind=$1 build=$2 source=$3 probe=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

expect_files() {
    local root=$1
    for f in bin/quorbel bin/quorbel-calc \
        share/applications/quorbel.desktop \
        share/mime/packages/quorbel.xml \
        share/man/man1/quorbel-calc.1 \
        share/icons/hicolor/scalable/apps/quorbel.svg \
        share/icons/hicolor/scalable/mimetypes/application-x-quorbel-worksheet.svg \
        share/quorbel/examples/tour.qbc share/quorbel/examples/tour.txt; do
        [ -e "$root/$f" ] || fail "$f is not installed"
    done
    for size in 16 22 24 32 48 64 128 256; do
        for f in apps/quorbel.png mimetypes/application-x-quorbel-worksheet.png; do
            [ -s "$root/share/icons/hicolor/${size}x${size}/$f" ] || fail "no ${size}x${size} $f"
        done
    done
    [ -x "$root/bin/quorbel" ] && [ -x "$root/bin/quorbel-calc" ] || fail "programs not executable"
    # The modules of PHP pages, in the library folder the programs look into.
    for module in libquorbel-net.so libquorbel-php.so; do
        [ -n "$(find "$root" -path "*/lib*/quorbel/$module" -type f)" ] ||
            fail "the module $module is not installed"
    done
}

# The examples open by the programs' own path: share/quorbel beside bin/.
run_calc() {
    local root=$1
    local out
    out=$("$root/bin/quorbel-calc" "$root/share/quorbel/examples/tour.qbc") ||
        fail "quorbel-calc on tour.qbc exits with $?"
    grep -q "ready" <<<"$out" || fail "quorbel-calc does not report ready: $out"
    # A PHP page loads the PHP module from the installation: without a "PHP" connection in
    # (empty) settings the call then ends with that error, not with one about the module.
    mkdir -p "$scratch/config"
    printf 'x=calc.twice(1)=\n@@ settings\nLong Term = on\n@@ php calc\n<?php ?>\n' >"$scratch/php.txt"
    out=$(XDG_CONFIG_HOME="$scratch/config" "$root/bin/quorbel-calc" "$scratch/php.txt") || true
    grep -q "No PHP-connection found" <<<"$out" || fail "the PHP module does not load: $out"
}

case $kind in
tree)
    cmake --install "$build" --prefix "$scratch/usr" >/dev/null
    expect_files "$scratch/usr"
    desktop-file-validate "$scratch/usr/share/applications/quorbel.desktop" ||
        fail "desktop-file-validate"
    grep -q '^Categories=Education;Science;Math;$' "$scratch/usr/share/applications/quorbel.desktop" ||
        fail "categories"

    # The MIME type in a database of its own, and a worksheet that lost its name.
    mkdir -p "$scratch/mime/mime/packages"
    cp "$scratch/usr/share/mime/packages/quorbel.xml" "$scratch/mime/mime/packages/"
    cp /usr/share/mime/packages/freedesktop.org.xml "$scratch/mime/mime/packages/" 2>/dev/null || true
    update-mime-database "$scratch/mime/mime" || fail "update-mime-database"
    [ -f "$scratch/mime/mime/application/x-quorbel-worksheet.xml" ] || fail "no MIME type built"
    cp "$source/examples/tour.qbc" "$scratch/renamed.dat"
    printf 'not a worksheet\n' >"$scratch/other.dat"
    type=$(XDG_DATA_DIRS="$scratch/mime" XDG_DATA_HOME="$scratch/none" "$probe" "$scratch/renamed.dat")
    [ "$type" = "application/x-quorbel-worksheet" ] || fail "a renamed worksheet reads as $type"
    type=$(XDG_DATA_DIRS="$scratch/mime" XDG_DATA_HOME="$scratch/none" "$probe" "$scratch/other.dat")
    [ "$type" != "application/x-quorbel-worksheet" ] || fail "any file reads as a worksheet"
    run_calc "$scratch/usr"
    ;;
deb)
    (cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" >/dev/null) ||
        fail "cpack -G DEB"
    deb=$(ls "$scratch"/pkg/quorbel_*.deb)
    depends=$(dpkg-deb -f "$deb" Depends)
    for dep in libqt6widgets6 libqt6sql6-odbc zlib1g; do
        grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
    done
    # A scratch root with a dpkg database of its own.
    root=$scratch/root
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status"
    dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless \
        --log=/dev/null -i "$deb" >/dev/null || fail "dpkg -i into the scratch root"
    grep -q '^Package: quorbel$' "$root/var/lib/dpkg/status" || fail "not registered"
    expect_files "$root/usr"
    run_calc "$root/usr"
    ;;
*)
    fail "unknown kind $kind"
    ;;
esac
echo "ok: $kind"
