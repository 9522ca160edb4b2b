#!/usr/bin/env bash
# Installs DOSBox-X in WebAssembly, the npm package emulators at the version
# the tests were made with, into .cache/emulators of the work tree (outside
# git), once: tests/dosx/run_dosx.js loads it from there.
set -euo pipefail
cd "$(dirname "$0")/.."
version=8.4.2
prefix=.cache/emulators
package=$prefix/node_modules/emulators/package.json
if [ -f "$package" ] && grep -q "\"version\": \"$version\"" "$package"; then
    exit 0
fi
echo "installing: npm package emulators $version into $prefix"
mkdir -p "$prefix"
npm install --prefix "$prefix" --no-audit --no-fund --no-save --loglevel=error "emulators@$version" >/dev/null
