# SPDX-License-Identifier: ISC
#
# cpack in the build folder writes an .rpm where rpmbuild is found. The
# .deb is Debian's own package build's, from debian/, and the program
# tarball packaging/release's: one that cpack made would record the
# builder as the owner of its folders.

# From 3.21 on CPack runs the script that fits the manual page to
# Fedora's rules; an older one would leave it out without a word, so
# there cpack is given only the reason.
if(CMAKE_VERSION VERSION_LESS 3.21)
  file(WRITE ${CMAKE_BINARY_DIR}/CPackConfig.cmake "message(\"crlines: packages need CMake 3.21 or later; this is CMake ${CMAKE_VERSION}\")\n")
  return()
endif()

find_program(CRLINES_RPMBUILD rpmbuild)
if(CRLINES_RPMBUILD)
  set(CPACK_GENERATOR RPM)
else()
  set(CPACK_GENERATOR "")
  message(STATUS "crlines: cpack can make no package here: it needs rpmbuild")
endif()

# The package names the architecture that the compiler builds for, which
# need not be the one uname reports (under setarch, or to a cross
# compiler): rpm's name for it is in packaging/targets, and is otherwise
# the type's first word.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
  OUTPUT_VARIABLE target OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE failed ERROR_QUIET)
if(NOT failed AND target MATCHES "^([^-]+)-")
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_MATCH_1})
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/targets line REGEX "^[^ ]+ +${target} ")
  if(line MATCHES "^[^ ]+ +[^ ]+ +([^ -][^ ]*)")
    set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_MATCH_1})
  endif()
endif()

set(CPACK_PACKAGE_VENDOR "The crlines authors")
set(CPACK_PACKAGE_CONTACT "The crlines authors <crlines@example.org>")
set(CPACK_PACKAGE_DESCRIPTION [[
crlines copies standard input to standard output and changes only the
line feeds: each is written as a carriage return followed by a DEL byte
or, with -d, as a carriage return alone. Every other byte is copied
unchanged, so it serves for binary data and in pipelines.]])
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/prebuild.cmake)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE ISC)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
set(CPACK_RPM_PACKAGE_SUMMARY
  "Write every line feed as a carriage return and a DEL byte")
set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# The .rpm installs under /usr, whatever prefix the build has.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/${CMAKE_INSTALL_MANDIR} /usr/${CMAKE_INSTALL_MANDIR}/man1)
set(docdir /usr/${CMAKE_INSTALL_DOCDIR})
set(CPACK_RPM_USER_FILELIST "%license ${docdir}/LICENSE" "%doc ${docdir}/NEWS")
# Built with SOURCE_DATE_EPOCH set, the package carries that date as its
# build time and as no file's later time. It names no build host, and
# has no links by build ID, which would make it own /usr/lib/.build-id.
# Its payload's compression and its digests are set here, where a macro
# file in /etc/rpm cannot change them. rpm's own passes after the install
# are left out: the program is stripped and the page compressed already.
set(CPACK_RPM_SPEC_MORE_DEFINE "\
%define packager ${CPACK_PACKAGE_CONTACT}
%define _buildhost reproducible
%define _build_id_links none
%define __spec_install_post %{nil}
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _binary_payload w9.gzdio
%define _binary_filedigest_algorithm 8")

include(CPack)
