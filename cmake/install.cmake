# `cmake --install build --prefix P` lays Teldora out the way a Linux
# distribution does: the programs in P/bin, what the program reads (skins,
# language files, keyboard.txt, help pages) in P/share/teldora, where an
# executable in P/bin finds it (foundation/paths.h), and the desktop files,
# icons and manual page where desktops and man look for them.
# `cpack -G DEB` in the build folder makes a Debian package of the same tree.
include(GNUInstallDirs)

install(TARGETS teldora teldora-contacts teldora-skin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(TELDORA_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/teldora)
file(GLOB shipped_data ${PROJECT_SOURCE_DIR}/data/*.lng ${PROJECT_SOURCE_DIR}/data/keyboard.txt)
file(GLOB shipped_help ${PROJECT_SOURCE_DIR}/data/help/*.html ${PROJECT_SOURCE_DIR}/data/help/*.css)
install(FILES ${shipped_data} ${shipped_help} DESTINATION ${TELDORA_DATA_DESTINATION})
# The compiled skins and their pictures, as the build made them.
install(DIRECTORY ${TELDORA_BIN}/skins DESTINATION ${TELDORA_DATA_DESTINATION})

# The manual pages and the package's changelog, compressed as Debian policy
# asks (-n: no time stamp, so the same sources give the same package), and
# the copyright file.
find_program(TELDORA_GZIP gzip REQUIRED)
set(TELDORA_MAINTAINER "The Teldora developers <teldora@teldora.org>" CACHE STRING
  "Maintainer named in the Debian package")
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
set(compressed)
foreach(source ${PROJECT_SOURCE_DIR}/docs/teldora.1 ${PROJECT_SOURCE_DIR}/docs/teldora-contacts.1
               ${PROJECT_SOURCE_DIR}/docs/teldora-skin.1 ${CMAKE_BINARY_DIR}/doc/changelog)
  get_filename_component(name ${source} NAME)
  set(gz ${CMAKE_BINARY_DIR}/doc/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${TELDORA_GZIP} -9nc ${source} > ${gz}
    DEPENDS ${source} COMMENT "Compressing ${name}")
  list(APPEND compressed ${gz})
endforeach()
add_custom_target(teldora_docs ALL DEPENDS ${compressed})
list(POP_BACK compressed changelog_gz)
install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${changelog_gz} ${CMAKE_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME teldora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TELDORA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "contacts manager with the feel of a phone")
set(CPACK_PACKAGE_DESCRIPTION
  "Teldora shows a folder of vCards as an alphabetical contacts list with an\n"
  "alphabet ruler and keypad type-to-find, a contact card that calls, texts,\n"
  "mails or opens a web page, favourites, recent calls from GNOME Calls'\n"
  "history and a dialling keypad, in skins and languages switched while it\n"
  "runs. teldora-contacts reads, changes, imports and exports the same\n"
  "address book from the command line.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TELDORA_HOMEPAGE})
# The libraries the programs link, as dpkg-shlibdeps names their packages;
# beside them what is only started or looked up at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core | fonts-dejavu, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-calls, vdirsyncer, khard")
include(CPack)
