#!/usr/bin/env bash
# make install's layout: cmake --install of the build folder into a staging
# folder (DESTDIR) under a prefix puts each program, the DOS program when it
# was built and a man page for each Linux program, with the project's version.
#   check_install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
stage=$(mktemp -d "$build/install-check.XXXXXX")
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /opt/korvanek >/dev/null
root="$stage/opt/korvanek"
status=0
expect() {
    if [ ! -e "$root/$1" ]; then echo "missing: $1"; status=1; fi
}
expect bin/korvanek
expect bin/korvanek-report
expect share/man/man1/korvanek.1
expect share/man/man1/korvanek-report.1
[ -e "$build/dos/KORVANEK.EXE" ] && expect share/korvanek/KORVANEK.EXE
for page in korvanek.1 korvanek-report.1; do
    [ -e "$root/share/man/man1/$page" ] || continue
    grep -qx "\.Os KORVANEK $version" "$root/share/man/man1/$page" || { echo "$page: not version $version"; status=1; }
done
for program in korvanek korvanek-report; do
    [ -x "$root/bin/$program" ] || { echo "not executable: bin/$program"; status=1; }
done
[ $status -eq 0 ] && echo "installed: $(cd "$root" && find . -type f | sort | tr '\n' ' ')"
exit $status
