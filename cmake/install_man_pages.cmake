# Install-time part of make install (CMakeLists.txt sets the KORVANEK_MAN_*
# variables before it): each man page made from its template with the
# project's version and the prefix this install goes to, then installed.
if(IS_ABSOLUTE "${KORVANEK_MAN_DIR}")
    set(man_destination "${KORVANEK_MAN_DIR}")
else()
    set(man_destination "${CMAKE_INSTALL_PREFIX}/${KORVANEK_MAN_DIR}")
endif()
set(KORVANEK_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# A folder of its own for each destination, so that two installs at once
# (the install check and a package build) do not share a file.
string(MD5 work_key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(work "${KORVANEK_MAN_WORK}/${work_key}")
foreach(page ${KORVANEK_MAN_PAGES})
    configure_file("${KORVANEK_MAN_TEMPLATES}/${page}.in" "${work}/${page}" @ONLY)
    file(INSTALL DESTINATION "${man_destination}" TYPE FILE FILES "${work}/${page}")
endforeach()
