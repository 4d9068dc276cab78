# `cmake --build build --target package` makes a Debian package of what
# `cmake --install` puts in place. Its dependencies come from the programs'
# libraries (dpkg-shlibdeps) plus the Qt plugins they load at run time, which
# no library dependency shows: the SQLite driver and the platform plugins.
# The PostgreSQL driver is recommended: a team laptop gets it by default, and
# the program without it still keeps its own archive (the team archive then
# says that the driver is missing).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marvolex-manager)
set(CPACK_PACKAGE_VENDOR "marvoLEX Instruments")
set(CPACK_PACKAGE_CONTACT "marvoLEX Instruments <support@marvolex.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion of the marvoLEX inclinometer readout unit")
set(CPACK_PACKAGE_DESCRIPTION
  "marvoLEX Manager talks to the marvoLEX readout unit over a serial line: it
downloads the surveys of an incremental borehole inclinometer probe into
export files, edits and programs survey headers, reads them back, clears the
unit's memory and sets its clock. marvolex-cli runs the same operations from
the command line; marvolex-sim plays a unit on a pseudo-terminal.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.marvolex.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql")
include(CPack)
