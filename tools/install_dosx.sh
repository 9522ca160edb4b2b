#!/usr/bin/env bash
# Installs DOSBox-X in WebAssembly, the npm package emulators at the version
# the tests were made with, into .cache/emulators of the work tree (outside
# git), once: tests/dosx/run_dosx.js loads it from there.
#
# It comes from the npm registry. Without it (no network, no npm) this says
# so and ends well: the DOSBox-X tests then skip with the reason, and every
# other test runs. A failed install leaves nothing: the package is installed
# into a scratch folder and moved into place whole.
set -euo pipefail
cd "$(dirname "$0")/.."
version=8.4.2
prefix=.cache/emulators
package=$prefix/node_modules/emulators/package.json
if [ -f "$package" ] && grep -q "\"version\": \"$version\"" "$package"; then
    exit 0
fi

# The one message of a failed install.
NotInstalled() {
    echo "install_dosx: the npm package emulators $version (DOSBox-X) is not installed ($1);" \
        "the DOSBox-X tests (ctest -L dosbox-x) will be skipped, the others run" >&2
    exit 0
}
command -v npm >/dev/null 2>&1 || NotInstalled "npm is missing: tools/install_deps.sh test installs it"

echo "installing: npm package emulators $version into $prefix"
mkdir -p .cache
scratch=$(mktemp -d .cache/emulators.part.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# One retry, soon: an unreachable registry costs seconds, not minutes.
if ! npm install --prefix "$scratch" --no-audit --no-fund --no-save --loglevel=error \
        --fetch-retries=1 --fetch-retry-mintimeout=3000 --fetch-retry-maxtimeout=10000 \
        "emulators@$version" >"$scratch/npm.log" 2>&1; then
    # npm 9 (Debian 12) begins its lines "npm ERR!", later ones "npm error".
    NotInstalled "npm: $(sed -n 's/^npm \(error\|ERR!\) \(FetchError: \)\{0,1\}//p' "$scratch/npm.log" |
        grep -v '^\(code\|syscall\|errno\) ' | grep -m 1 .)"
fi
rm -f "$scratch/npm.log"
rm -rf "$prefix"
chmod 755 "$scratch"
mv "$scratch" "$prefix"
