# What `cmake --install` puts on a Linux desktop, and the Debian package made of it
# (`cpack -G DEB` in the build folder).

if(NOT QUORBEL_BUILD_APP)
    return()
endif()

include(GNUInstallDirs)

install(TARGETS quorbel quorbel-calc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorbel-net quorbel-php LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorbel)

set(QUORBEL_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${QUORBEL_PACKAGING}/quorbel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUORBEL_PACKAGING}/quorbel-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME quorbel.xml)
install(FILES ${QUORBEL_PACKAGING}/quorbel-calc.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The program's icon, and the same picture for its worksheets in the file manager.
set(QUORBEL_ICONS ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${QUORBEL_PACKAGING}/icons/quorbel.svg DESTINATION ${QUORBEL_ICONS}/scalable/apps)
install(FILES ${QUORBEL_PACKAGING}/icons/quorbel.svg DESTINATION ${QUORBEL_ICONS}/scalable/mimetypes
        RENAME application-x-quorbel-worksheet.svg)
foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
    install(FILES ${QUORBEL_PACKAGING}/icons/quorbel-${size}.png
            DESTINATION ${QUORBEL_ICONS}/${size}x${size}/apps RENAME quorbel.png)
    install(FILES ${QUORBEL_PACKAGING}/icons/quorbel-${size}.png
            DESTINATION ${QUORBEL_ICONS}/${size}x${size}/mimetypes
            RENAME application-x-quorbel-worksheet.png)
endforeach()

# The examples, where Help › Examples finds them: share/quorbel/examples beside bin/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quorbel/examples
        FILES_MATCHING PATTERN "*.qbc" PATTERN "*.txt")

set(CPACK_PACKAGE_NAME quorbel)
set(CPACK_PACKAGE_VENDOR "Quorbel")
set(CPACK_PACKAGE_CONTACT "Quorbel maintainers <quorbel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator built around a worksheet")
set(CPACK_PACKAGE_DESCRIPTION
    "Formulas are written on a page of character cells as on paper - fractions over bars, root\nsigns, exponents, indices, tall brackets and integrals - and the whole page is calculated.\nIncludes quorbel-calc, the calculator without a window.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
# The libraries the programs link come from dpkg-shlibdeps; the Qt plug-ins and tools they
# load at run time are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-odbc, unixodbc, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "php-cli, libsqliteodbc, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-postgresql")
include(CPack)
