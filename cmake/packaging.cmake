# Installing VELKORN, and its Debian package (cpack -G DEB in the build directory).
include(GNUInstallDirs)

# The man page goes in compressed, as Debian keeps them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(velkorn_man_page ${CMAKE_BINARY_DIR}/velkorn.1.gz)
add_custom_command(OUTPUT ${velkorn_man_page}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/velkorn.1 ${CMAKE_BINARY_DIR}/velkorn.1
    COMMAND ${GZIP_PROGRAM} -9 -n -f ${CMAKE_BINARY_DIR}/velkorn.1
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/velkorn.1
    COMMENT "Compressing the man page")
add_custom_target(man_page ALL DEPENDS ${velkorn_man_page})
install(FILES ${velkorn_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/samples/sample.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The package's own revision after the program's version: a Debian changelog
# (changelog.Debian) belongs to a package that is not native.
set(VELKORN_DEB_RELEASE 1)
set(VELKORN_DEB_VERSION ${PROJECT_VERSION}-${VELKORN_DEB_RELEASE})

# The copyright file in Debian's machine-readable format, its licence text the
# one in LICENSE, each line indented and an empty line written " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE velkorn_licence)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" velkorn_licence "${velkorn_licence}")
string(REGEX REPLACE "\n$" "" velkorn_licence "${velkorn_licence}")
string(REPLACE "\n\n" "\n.\n" velkorn_licence "${velkorn_licence}")
string(REPLACE "\n" "\n " velkorn_licence " ${velkorn_licence}")
set(velkorn_copyright ${CMAKE_BINARY_DIR}/debian/copyright)
file(WRITE ${velkorn_copyright}
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: velkorn
Upstream-Contact: VELKORN developers <velkorn@example.org>

Files: *
Copyright: 2026 The VELKORN developers
License: Expat
Comment: The MIT licence; Expat is the name this format gives it.

License: Expat
${velkorn_licence}
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)

# The package's changelog, compressed as Debian keeps them (-n: no name or time
# in the header, so that the same sources give the same bytes).
configure_file(${CMAKE_SOURCE_DIR}/docs/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog.Debian @ONLY)
set(velkorn_changelog ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_command(OUTPUT ${velkorn_changelog}
    COMMAND ${GZIP_PROGRAM} -9 -n -k -f ${CMAKE_BINARY_DIR}/debian/changelog.Debian
    DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian
    COMMENT "Compressing the package's changelog")
add_custom_target(package_changelog ALL DEPENDS ${velkorn_changelog})
install(FILES ${velkorn_copyright} ${velkorn_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian says that does not apply here, each with its reason in the file.
install(FILES ${CMAKE_SOURCE_DIR}/docs/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME velkorn)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkorn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELKORN_DEB_RELEASE})
set(CPACK_PACKAGE_VENDOR "VELKORN developers")
set(CPACK_PACKAGE_CONTACT "VELKORN developers <velkorn@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shift-JIS text viewer that pauses at a set time and signals each paragraph")
# The summary above is the first line; CPack indents these lines itself.
# The summary above is the first line; CPack indents these lines itself, which
# lintian wants no longer than 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "VELKORN shows Shift-JIS text files on the terminal byte by byte, stops
every given number of minutes until a key is pressed (with an alarm melody
on request), and in paragraph mode sends a fixed command set to a speech
device at each paragraph boundary. It is a PC-98 MS-DOS program carried over
to Linux: the PC-98 screen, its console sequences and its beeper are
reproduced, and the text can be read aloud with Open JTalk.")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries the program links (libasound2, libstdc++6, libc6, ...) found by
# dpkg-shlibdeps from the binary itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ALSA's and MeCab's libraries are loaded when first used, not linked, so
# dpkg-shlibdeps does not see them: named here, with the versions their
# symbols files give for the functions called.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libasound2 (>= 1.0.16), libmecab2 (>= 0.996)")
# Reading aloud starts Open JTalk only when asked for; edict and the CMU
# pronouncing dictionary let it say Latin words as words.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
    "open-jtalk, open-jtalk-mecab-naist-jdic, hts-voice-nitech-jp-atr503-m001, edict, festlex-cmu")
include(CPack)
