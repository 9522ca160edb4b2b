# Embeds the page's script and style into korvanek-report at build time:
#   cmake -DSCRIPT=report.js -DSTYLE=report.css -DOUT_DIR=dir -P embed.cmake
# writes OUT_DIR/page_files.cpp (kPageScript, kPageStyle as char arrays) and,
# beside it, the two texts as embedded (for `node --check` and a reader).
#
# The comments stay in the files and out of the page: whole lines of the
# script that are a "//" comment, and the style's /* */ comments. The page
# then holds no "//" at all, so that none can be taken for an address, and
# a text that would end its element early ("</") is refused here rather than
# found in a browser.
foreach(name SCRIPT STYLE OUT_DIR)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "embed.cmake: ${name} is not set")
    endif()
endforeach()

# Fails the build on a text the page must not hold.
function(check_embedded text file)
    foreach(forbidden "//" "</" "<!--")
        string(FIND "${text}" "${forbidden}" at)
        if(NOT at EQUAL -1)
            string(SUBSTRING "${text}" ${at} 60 near)
            message(FATAL_ERROR "${file}: \"${forbidden}\" may not reach the page (a comment after code, "
                                "an address or an end tag): near \"${near}\"")
        endif()
    endforeach()
endfunction()

file(READ "${SCRIPT}" script)
# A line holding only a comment goes, with its line end.
string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "" script "${script}")
string(REGEX REPLACE "^\n" "" script "${script}")
check_embedded("${script}" "${SCRIPT}")

file(READ "${STYLE}" style)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" style "${style}")
# The lines a comment held alone are left empty: gone.
string(REGEX REPLACE "\n[ \t]*\n" "\n" style "${style}")
string(REGEX REPLACE "^[ \t]*\n" "" style "${style}")
check_embedded("${style}" "${STYLE}")

# As bytes, so that no text of the files can end a C++ literal.
function(char_array name text out)
    set(file "${OUT_DIR}/${name}")
    file(WRITE "${file}" "${text}")
    file(READ "${file}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    # About twenty bytes a line.
    string(REGEX REPLACE "(('\\\\x..',){20})" "\\1\n    " bytes "${bytes}")
    set(${out} "${bytes}" PARENT_SCOPE)
endfunction()
char_array(report.js "${script}" script_bytes)
char_array(report.css "${style}" style_bytes)

set(source "// Made by report/page/embed.cmake from report/page/report.js and report.css: edit those.
#include \"report/page/page_files.h\"

const char kPageScript[] = {
    ${script_bytes}'\\0'};
const char kPageStyle[] = {
    ${style_bytes}'\\0'};
")
file(WRITE "${OUT_DIR}/page_files.cpp" "${source}")
