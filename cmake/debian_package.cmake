# Run by cpack on the staged tree before the Debian package is made: the
# layout Debian's policy asks for. Man pages and the changelog compressed
# with gzip -9n (no name or time in them), LICENSE as copyright, and a
# Debian changelog dated at SOURCE_DATE_EPOCH.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_KORVANEK_DOCDIR}")
if(NOT EXISTS "${doc}/LICENSE")
    message(FATAL_ERROR "debian_package: ${doc}/LICENSE was not staged")
endif()
file(RENAME "${doc}/LICENSE" "${doc}/copyright")

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    message(FATAL_ERROR "debian_package: SOURCE_DATE_EPOCH is not set (tools/make_dist.sh sets it)")
endif()
execute_process(COMMAND date -u -R -d "@$ENV{SOURCE_DATE_EPOCH}"
    OUTPUT_VARIABLE changelog_date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${doc}/changelog" "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Release ${CPACK_PACKAGE_VERSION}: see CHANGELOG.md.gz beside this file.

 -- ${CPACK_KORVANEK_MAINTAINER}  ${changelog_date}
")

file(GLOB pages "${root}/${CPACK_KORVANEK_MANDIR}/man1/*.1")
foreach(file ${pages} "${doc}/changelog" "${doc}/CHANGELOG.md" "${doc}/README.md")
    execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
