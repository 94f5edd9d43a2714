# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it makes a package. Without dpkg-shlibdeps the Debian generator still
# makes one, silently declaring none of the libraries the programs link: it installs
# cleanly and then fails to start.
if(CPACK_GENERATOR STREQUAL "DEB")
    # A file that may be read but not run is no program (as CPack itself judges).
    cmake_policy(SET CMP0109 NEW)
    find_program(CORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(NOT CORVANE_DPKG_SHLIBDEPS)
        message(FATAL_ERROR "dpkg-shlibdeps was not found; install dpkg-dev, so that the package "
                            "declares the libraries the programs need")
    endif()
endif()
