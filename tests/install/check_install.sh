#!/usr/bin/env bash
# make install's layout: cmake --install --strip of the build folder (as make
# install runs it) into a staging folder (DESTDIR), under two prefixes, puts
# each program stripped, the DOS program when it was built, README,
# CHANGELOG and LICENSE in share/doc/korvanek/, and a man page for each
# Linux program with the project's version that names the prefix it was
# installed under.
#   check_install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
status=0
for prefix in /opt/korvanek /usr; do
    stage=$(mktemp -d "$build/install-check.XXXXXX")
    trap 'rm -rf "$stage"' EXIT
    DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" --strip >/dev/null
    root="$stage$prefix"
    expect() {
        if [ ! -e "$root/$1" ]; then echo "$prefix: missing: $1"; status=1; fi
    }
    expect bin/korvanek
    expect bin/korvanek-report
    expect share/man/man1/korvanek.1
    expect share/man/man1/korvanek-report.1
    for doc in README.md CHANGELOG.md LICENSE; do expect "share/doc/korvanek/$doc"; done
    [ -e "$build/dos/KORVANEK.EXE" ] && expect share/korvanek/KORVANEK.EXE
    for page in korvanek.1 korvanek-report.1; do
        [ -e "$root/share/man/man1/$page" ] || continue
        grep -qx "\.Os KORVANEK $version" "$root/share/man/man1/$page" || { echo "$page: not version $version"; status=1; }
    done
    if [ -e "$root/share/man/man1/korvanek.1" ]; then
        grep -q "^\.It Pa $prefix/share/korvanek/KORVANEK.EXE" "$root/share/man/man1/korvanek.1" ||
            { echo "$prefix: korvanek.1 does not name $prefix/share/korvanek/KORVANEK.EXE"; status=1; }
        if grep -q "@KORVANEK_INSTALL_PREFIX@\|/usr/local" "$root/share/man/man1/korvanek.1" && [ "$prefix" != /usr/local ]; then
            echo "$prefix: korvanek.1 names another prefix"; status=1
        fi
    fi
    for program in korvanek korvanek-report; do
        [ -x "$root/bin/$program" ] || { echo "$prefix: not executable: bin/$program"; status=1; continue; }
        if readelf -S -W "$root/bin/$program" | grep -q "\.symtab\|\.debug_"; then
            echo "$prefix: bin/$program is not stripped"; status=1
        fi
    done
    [ $status -eq 0 ] && echo "installed under $prefix: $(cd "$root" && find . -type f | sort | tr '\n' ' ')"
    rm -rf "$stage"
done
exit $status
