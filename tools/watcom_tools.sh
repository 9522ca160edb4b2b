# Sourced by the DOS build scripts: finds Open Watcom's 16-bit C++ compiler,
# its linker and its DOS headers, and sets watcom_cxx, watcom_link and
# watcom_include.
#   - WATCOM set (an installed Open Watcom, as its installer sets it): its
#     wpp and wlink for this machine and $WATCOM/h, used as they are;
#   - else the tools built by tools/build_watcom.sh from OPEN_WATCOM_SOURCE,
#     or with none named from the pinned upstream source it fetches once
#     (built first when missing or built from another source); it stops
#     with the one message naming the three ways when it can do neither.
if [ -n "${WATCOM:-}" ]; then
    watcom_cxx=
    for bin in binl64 binl arml64; do
        if [ -x "$WATCOM/$bin/wpp" ] && [ -x "$WATCOM/$bin/wlink" ]; then
            watcom_cxx=$WATCOM/$bin/wpp
            watcom_link=$WATCOM/$bin/wlink
            break
        fi
    done
    if [ -z "$watcom_cxx" ]; then
        echo "WATCOM is $WATCOM, which holds no wpp and wlink for Linux (binl64/, binl/)" >&2
        exit 1
    fi
    watcom_include=$WATCOM/h
    # The installed compiler reads its include path from INCLUDE as well.
    unset INCLUDE
else
    tools/build_watcom.sh
    watcom_cache=${OPEN_WATCOM_CACHE:-$(pwd)/.cache/open-watcom}
    watcom_cxx=$watcom_cache/bin/bwpp
    watcom_link=$watcom_cache/bin/bwlink
    watcom_include=$watcom_cache/h
fi
