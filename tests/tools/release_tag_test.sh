#!/usr/bin/env bash
# tools/check_release_tag.sh, with which the release workflow refuses a tag
# that is not the project's version: the repository's CMakeLists.txt and
# made-up ones, against good and bad tags.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
check=$repo/tools/check_release_tag.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

version=$(sed -n 's/^project(korvanek VERSION \([^ )]*\).*/\1/p' "$repo/CMakeLists.txt")
printf 'cmake_minimum_required(VERSION 3.19)\nproject(korvanek VERSION 2.10.3 LANGUAGES CXX)\n' >"$scratch/two.txt"
printf 'project(korvanek LANGUAGES CXX)\n' >"$scratch/none.txt"

# CMAKELISTS TAG EXPECTED-STATUS (0 good, 1 another version, 2 no version)
while read -r file tag expected; do
    [ "$tag" = '""' ] && tag=
    case $file in repo) file=$repo/CMakeLists.txt ;; *) file=$scratch/$file ;; esac
    status=0
    "$check" "$tag" "$file" >"$scratch/out" 2>&1 || status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAIL: tag \"$tag\" against $(basename "$file"): status $status, not $expected: $(cat "$scratch/out")"
        failures=$((failures + 1))
    fi
done <<CASES
repo v$version 0
repo $version 1
repo V$version 1
repo v$version-rc1 1
repo v$version.0 1
repo release-$version 1
repo "" 1
two.txt v2.10.3 0
two.txt v2.1.3 1
two.txt v2.10.30 1
two.txt v$version 1
none.txt v1.0.0 2
CASES

# The workflow's way: the tag from GITHUB_REF_NAME, the message names both.
status=0
GITHUB_REF_NAME=v9.9.9 "$check" >"$scratch/out" 2>&1 || status=$?
if [ "$status" -ne 1 ] || ! grep -qF "\"v9.9.9\" is not v$version" "$scratch/out"; then
    echo "FAIL: GITHUB_REF_NAME=v9.9.9: status $status: $(cat "$scratch/out")"
    failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "check_release_tag: every case as expected"
[ $failures -eq 0 ]
