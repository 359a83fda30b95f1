# The Debian package: what an installation holds and where, made from the build tree by CPack's DEB
# generator (tools/package). The programs go on the PATH; what they read and never change goes under
# share/vemora, where the program finds it beside ../share/vemora of its own executable.
include(GNUInstallDirs)
set(VEMORA_SHARE ${CMAKE_INSTALL_DATADIR}/vemora)

install(TARGETS vemora vemora-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/images ${CMAKE_SOURCE_DIR}/report DESTINATION ${VEMORA_SHARE}
        PATTERN README.md EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/ ${CMAKE_SOURCE_DIR}/tables/ DESTINATION ${VEMORA_SHARE})
install(FILES ${CMAKE_SOURCE_DIR}/docs/gallery/desktop-1280x800.png DESTINATION ${VEMORA_SHARE}/screenshots)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/vemora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/vemora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/vemora-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vemora.png)
endforeach()

# Manual pages and the changelog are installed compressed, as Debian keeps them.
set(VEMORA_PACKED ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${VEMORA_PACKED})
foreach(page vemora.1 vemora-setup.1 changelog)
  execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/${page}
                  OUTPUT_FILE ${VEMORA_PACKED}/${page}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/vemora.1 ${CMAKE_CURRENT_LIST_DIR}/vemora-setup.1 ${CMAKE_CURRENT_LIST_DIR}/changelog)
install(FILES ${VEMORA_PACKED}/vemora.1.gz ${VEMORA_PACKED}/vemora-setup.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VEMORA_PACKED}/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vemora)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "the Vemora developers <vemora@vemora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "office supplies stock keeping")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps the stock of an office's or institution's office supplies: a catalogue\n\
of goods in categories, recipients and suppliers, stock documents (stock-in,\n\
stock-out, other changes, initial stock, stock-taking) that keep each goods'\n\
stock and moving average cost, reports that can be printed and exported,\n\
operators with permissions, backup and restore. The user interface is in\n\
Simplified Chinese; the data live in an SQLite file or on a PostgreSQL server.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the libraries the binaries link (dpkg-shlibdeps), plus what is loaded at
# run time and no binary names: the Qt SQL drivers and a font with the Chinese characters.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
