#!/usr/bin/env bash
# Fetches the Open Watcom v2 source that the DOS build's tools are made from,
# when no Open Watcom is named: the upstream tarball of one pinned commit,
# of which only the files the build needs are kept, each checked against its
# SHA-256 in tools/open_watcom.sha256. Once: the checked tree stays in
# $cache/source and is taken from there next time, without a network.
# Prints the tree's path.
#
#   OPEN_WATCOM_URL=...     where the tarball is fetched from (default: the
#                           pinned commit's archive on GitHub); a mirror or a
#                           file:// URL of a local copy serves as well, as the
#                           same sums are checked
#   OPEN_WATCOM_CACHE=...   as for tools/build_watcom.sh (.cache/open-watcom)
#
# Nothing is left behind when it fails: the download and the tree are made in
# a scratch folder and moved into place once every file matched.
#
# Exit status: 0 fetched (or fetched before), 1 the source cannot be fetched
# (no network, say), 2 what was fetched is not that source (refused).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

commit=7c523b6ad4e1e2364555efb2568eebb5131fd495
url=${OPEN_WATCOM_URL:-https://github.com/open-watcom/open-watcom-v2/archive/$commit.tar.gz}
sums=$repo/tools/open_watcom.sha256
cache=${OPEN_WATCOM_CACHE:-$repo/.cache/open-watcom}
tree=$cache/source
# The tree is the one these sums name when it holds a copy of them.
fetched() { [ -f "$tree/.sha256" ] && cmp -s "$tree/.sha256" "$sums"; }
if fetched; then echo "$tree"; exit 0; fi
# A second build at the same time (make -j) waits here; the lock is the work
# tree's folder, so that a failed fetch leaves no file behind.
exec 8<"$repo"
flock 8
if fetched; then echo "$tree"; exit 0; fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvanek-open-watcom.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# One message, the reason of the failure in it, and what else would do.
CannotFetch() {
    cat >&2 <<TEXT
build_watcom: KORVANEK.EXE needs Open Watcom v2, and none is named here.
Its source could not be fetched from
  $url
  ($1).
Any one of these will do:
  - WATCOM: the folder of an installed Open Watcom v2 release
    (https://github.com/open-watcom/open-watcom-v2/releases), as its
    installer sets it;
  - OPEN_WATCOM_SOURCE: an Open Watcom v2 source tree or tarball;
  - a network connection: the build then fetches the source of Open Watcom
    commit ${commit:0:12} once into $cache/.
TEXT
    exit 1
}

Refuse() {
    echo "build_watcom: $url is not the Open Watcom source this build was made with: $1; nothing was kept" >&2
    exit 2
}

if ! curl --fail --silent --show-error --location --retry 2 --connect-timeout 20 \
        --output "$scratch/source.tar" "$url" 2>"$scratch/curl.log"; then
    CannotFetch "$(sed -n 's/^curl: ([0-9]*) //p' "$scratch/curl.log" | tail -n 1)"
fi

# The archive's top folder (open-watcom-v2-COMMIT/ in GitHub's), then just
# the listed files under it.
top=$(tar -tf "$scratch/source.tar" 2>/dev/null | head -n 1 || true)
top=${top%%/*}
[ -n "$top" ] || Refuse "no tarball"
sed "s|^[0-9a-f]*  |$top/|" "$sums" >"$scratch/files"
mkdir "$scratch/tree"
if ! tar -xf "$scratch/source.tar" -C "$scratch/tree" --strip-components=1 -T "$scratch/files" \
        2>"$scratch/tar.log"; then
    missing=$(grep -c "Not found in archive" "$scratch/tar.log" || true)
    [ "$missing" -eq 0 ] || Refuse "files the build needs that it lacks: $missing of $(wc -l <"$sums")"
    # A download cut short, say.
    Refuse "it cannot be unpacked ($(grep -m 1 . "$scratch/tar.log"))"
fi
# Plain files only: a link would let the sums check something else.
odd=$(find "$scratch/tree" ! -type f ! -type d -printf '%P\n' | head -n 1)
[ -z "$odd" ] || Refuse "$odd is not a plain file"
if ! (cd "$scratch/tree" && sha256sum --check --quiet --strict "$sums") >"$scratch/check.log" 2>&1; then
    bad=$(grep -c ": FAILED" "$scratch/check.log" || true)
    Refuse "files that differ from their SHA-256 in tools/open_watcom.sha256: $bad (the first: $(sed -n '1s/: FAILED.*//p' "$scratch/check.log"))"
fi
cp "$sums" "$scratch/tree/.sha256"

# Into place: copied beside the cache's tree, then renamed over it.
mkdir -p "$cache"
part=$(mktemp -d "$cache/source.part.XXXXXX")
trap 'rm -rf "$scratch" "$part"' EXIT
cp -a "$scratch/tree/." "$part/"
chmod 755 "$part"
rm -rf "$tree"
mv "$part" "$tree"
echo "build_watcom: fetched the Open Watcom v2 source of commit ${commit:0:12}; its $(wc -l <"$sums") files that the build needs match tools/open_watcom.sha256" >&2
echo "$tree"
