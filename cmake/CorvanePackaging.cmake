# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a release build folder turns everything the
# project installs (the programs, the desktop entry, the icon) into corvane_<version>_<arch>.deb,
# installed under /usr.

set(CORVANE_PACKAGE_MAINTAINER "Corvane maintainers <maintainers@users.noreply.c-seed-955588d2.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvane authors")
set(CPACK_PACKAGE_CONTACT "${CORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines as they appear under the summary in `apt show corvane`.
set(CPACK_PACKAGE_DESCRIPTION [=[
Corvane takes the pKa values (one to six) of a polyprotic acid and one pH
or a pH range. It gives the fraction of every species as an exact table,
which it can save to a file, and as a species distribution diagram against
pH, which it can save as a PNG, SVG or PDF figure.]=])
# Installed programs carry no symbols a user needs; stripping keeps the download small.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Every shared library the programs link becomes a dependency with the version it needs
# (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/CorvanePackageChecks.cmake")
# The plugins Qt loads at run time are beyond dpkg-shlibdeps, but on Debian 12 those needed
# come with the libraries it does find: the X11 (xcb) and offscreen platform plugins with
# libqt6gui6, the SVG icon engine with libqt6svg6, and a font through fontconfig, which
# libqt6gui6 depends on.
# Three labels of the main window ask for Arial; Liberation Sans has its metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")

include(CPack)
