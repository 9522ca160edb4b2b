#!/usr/bin/env bash
# A release's tag names the project's version: vX.Y.Z, where X.Y.Z is the
# version of project(korvanek VERSION ...) in CMakeLists.txt, which the
# programs, the man pages and the release files carry. The release workflow
# runs this first and stops when they differ.
#   check_release_tag.sh TAG [CMAKELISTS]   (TAG default: $GITHUB_REF_NAME)
set -euo pipefail
tag=${1-${GITHUB_REF_NAME:-}}
cmakelists=${2:-$(cd "$(dirname "$0")/.." && pwd)/CMakeLists.txt}
version=$(sed -n 's/^project(korvanek VERSION \([0-9][0-9]*\.[0-9][0-9]*\.[0-9][0-9]*\)[ )].*/\1/p' "$cmakelists" | head -n 1)
if [ -z "$version" ]; then
    echo "check_release_tag: no version X.Y.Z in project(korvanek VERSION ...) of $cmakelists" >&2
    exit 2
fi
if [ "$tag" != "v$version" ]; then
    echo "check_release_tag: the tag \"$tag\" is not v$version, the project's version in $cmakelists" >&2
    exit 1
fi
echo "release v$version"
