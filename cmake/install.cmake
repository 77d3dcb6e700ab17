# SPDX-FileCopyrightText: 2026 Quorvale developers
# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where, and the Debian package cpack makes of it.
# Debian's triggers refresh the MIME, desktop and icon caches on installation.
include(GNUInstallDirs)

install(TARGETS quorvale quorvale-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(QUORVALE_RESOURCES ${PROJECT_SOURCE_DIR}/resources)
install(FILES ${QUORVALE_RESOURCES}/quorvale.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUORVALE_RESOURCES}/quorvale-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    RENAME quorvale.xml)
set(QUORVALE_HICOLOR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${QUORVALE_RESOURCES}/icons/quorvale16.png DESTINATION ${QUORVALE_HICOLOR}/16x16/apps
    RENAME quorvale.png)
install(FILES ${QUORVALE_RESOURCES}/icons/quorvale.png DESTINATION ${QUORVALE_HICOLOR}/32x32/apps)
install(FILES ${QUORVALE_RESOURCES}/icons/quorvale.svg DESTINATION ${QUORVALE_HICOLOR}/scalable/apps)

# Man pages: the version filled in, compressed as Debian ships them.
set(QUORVALE_MAN_PAGES)
foreach(page quorvale.1 quorvale-admin.1)
    set(VERSION ${PROJECT_VERSION})
    configure_file(${QUORVALE_RESOURCES}/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
        COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
        DEPENDS ${CMAKE_BINARY_DIR}/man/${page} VERBATIM)
    list(APPEND QUORVALE_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(quorvale_man_pages ALL DEPENDS ${QUORVALE_MAN_PAGES})
install(FILES ${QUORVALE_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's copyright and changelog, where Debian keeps them, and what
# lintian is told about a check that cannot see the hardening.
set(QUORVALE_PACKAGE_MAINTAINER "Quorvale developers <quorvale-devel@users.noreply.quorvale.org>"
    CACHE STRING "The Debian package's Maintainer field and changelog signature: NAME <ADDRESS>")
set(QUORVALE_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quorvale)
configure_file(${QUORVALE_RESOURCES}/doc/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
    COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/doc/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog VERBATIM)
add_custom_target(quorvale_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${QUORVALE_RESOURCES}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
    DESTINATION ${QUORVALE_PACKAGE_DOCDIR})
install(FILES ${QUORVALE_RESOURCES}/doc/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME quorvale)

# A stripped install (cpack's) also drops the compiler's .comment and .note
# sections, as Debian's dh_strip does.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(program quorvale quorvale-admin)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvale)
set(CPACK_PACKAGE_VENDOR "Quorvale developers")
set(CPACK_PACKAGE_CONTACT "${QUORVALE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for encrypted log documents, and its administrator's tool")
# Lines of at most 80 columns, as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION [[
Quorvale shows the log files an organisation publishes encrypted, as UNICODE
documents (*.uni), so that they can be read but not altered: a document is
decrypted with the installation's key and shown read-only, to scroll, select,
copy and print. An administrator who logs in can also open plain text files,
encrypt or decrypt the text and save it as a document. With a signing key
configured, a note says whether a document's signature holds.

quorvale-admin does the administrator's work from the shell and scripts: it
sets up an installation, encrypts, decrypts and shows documents, and signs
them and checks their signatures.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link, found by dpkg-shlibdeps; the window also
# needs Qt's platform plugins, which nothing links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
