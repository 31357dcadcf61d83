# What an installation holds besides the programs (installed by their own
# directories: almanor in src/shell with the manual, almanor-cli and
# almanor-report in src/reports, the layouts in src/reports/core, the sample
# book in src/cli), and the Debian package made of it by CPack:
#
#   cmake --install build --prefix /usr          (or DESTDIR=... for a staging tree)
#   cd build && cpack                            almanor_<version>_<arch>.deb
#
# The programs look for their shipped files beside themselves, else in
# ../share/almanor (data::shippedPath), so <prefix>/bin finds <prefix>/share/almanor.

install(DIRECTORY ${PROJECT_SOURCE_DIR}/share/reference/ DESTINATION share/almanor/reference)
if(ALMANOR_BUILD_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/almanor.desktop DESTINATION share/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/almanor.svg
          DESTINATION share/icons/hicolor/scalable/apps)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME almanor)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Ingredient database, recipe book, nutrition calculation, pack labels and reports for food producers and caterers, on an encrypted database.")
set(CPACK_PACKAGE_CONTACT "Corvane <almanor@corvane.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME almanor)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt, SQLCipher, OpenSSL, libzip, ...) as
# dpkg-shlibdeps finds them; the fonts the reports are set in beside them.
find_program(ALMANOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ALMANOR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found: the Debian package lists its dependencies by name")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6widgets6, libqt6printsupport6, libqt6svg6, libsqlcipher0, libssl3, libnettle8, libzip4, libexpat1, libpq5, libgmp10, libpugixml1v5, zlib1g")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql")
include(CPack)
