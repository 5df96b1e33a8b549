# Install rules and the Debian package.
#
#   cmake --install <build> --strip [--prefix /usr/local]
#     <prefix>/bin/keldrix
#     <prefix>/share/man/man1/keldrix.1.gz                (not on Windows)
#     <prefix>/share/bash-completion/completions/keldrix  (not on Windows)
#     <prefix>/share/doc/keldrix/copyright                (LICENSE)
#     <prefix>/share/doc/keldrix/changelog.gz             (CHANGELOG.md)
#
#   cpack -G DEB   (in a build tree)
#     keldrix_<version>_<arch>.deb, installed below /usr
#
#   cpack -G ZIP   (in a Windows build tree)
#     keldrix-<version>-win64.zip: keldrix-<version>-win64/ with keldrix.exe,
#     LICENSE, CHANGELOG.md, keldrix.txt (the manual) and README-Windows.txt

include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/debian_copyright.cmake)

# The maintainer in the form Debian wants, "name <address>", for the package
# and the change log; a packager gives their own with -DKELDRIX_MAINTAINER=...
set(KELDRIX_MAINTAINER "KELDRIX authors <authors@keldrix.example>"
    CACHE STRING "Maintainer of the Debian package, as \"name <address>\"")

# On Windows everything lies side by side in one directory, as the zip has it.
if(WIN32)
  set(KELDRIX_BINDIR .)
else()
  set(KELDRIX_BINDIR ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS keldrix RUNTIME DESTINATION ${KELDRIX_BINDIR})
# A stripped install (--strip, and the package) also drops the sections a
# program does not run with, as Debian's own packages do.
if(NOT WIN32 AND CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/keldrix\")
    endif()")
endif()

if(WIN32)
  # Beside keldrix.exe, with CR LF line ends for Notepad: the licence, the
  # change log, the manual page as plain text and the notes for Windows.
  find_program(KELDRIX_GROFF groff REQUIRED)
  set(_keldrix_windows_docs "")
  foreach(_doc IN ITEMS "plain;LICENSE;LICENSE" "plain;CHANGELOG.md;CHANGELOG.md"
                        "man;doc/keldrix.1;keldrix.txt"
                        "plain;contrib/windows/README-Windows.txt;README-Windows.txt")
    list(GET _doc 0 _kind)
    list(GET _doc 1 _source)
    list(GET _doc 2 _name)
    set(_output ${PROJECT_BINARY_DIR}/doc/windows/${_name})
    add_custom_command(
      OUTPUT ${_output}
      COMMAND ${CMAKE_COMMAND} -DKIND=${_kind} -DSOURCE=${PROJECT_SOURCE_DIR}/${_source}
              -DOUTPUT=${_output} -DVERSION=${PROJECT_VERSION} -DGROFF=${KELDRIX_GROFF}
              -P ${CMAKE_CURRENT_LIST_DIR}/windows_text.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${_source} ${CMAKE_CURRENT_LIST_DIR}/windows_text.cmake
              ${CMAKE_CURRENT_LIST_DIR}/man_version.cmake
      COMMENT "Writing ${_name} for Windows"
      VERBATIM)
    list(APPEND _keldrix_windows_docs ${_output})
  endforeach()
  add_custom_target(keldrix_windows_docs ALL DEPENDS ${_keldrix_windows_docs})
  install(FILES ${_keldrix_windows_docs} DESTINATION .)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/contrib/bash-completion/keldrix
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  keldrix_debian_copyright(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/doc/copyright)
  install(FILES ${PROJECT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # The manual page (with the version of project() on its title line) and
  # the change log are installed compressed, as Debian wants them.
  find_program(KELDRIX_GZIP gzip REQUIRED)
  set(_keldrix_man_page ${PROJECT_BINARY_DIR}/doc/keldrix.1.gz)
  set(_keldrix_changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(
    OUTPUT ${_keldrix_man_page}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${KELDRIX_GZIP} -DKIND=man -DSOURCE=${PROJECT_SOURCE_DIR}/doc/keldrix.1
            -DOUTPUT=${_keldrix_man_page} -DVERSION=${PROJECT_VERSION}
            -P ${CMAKE_CURRENT_LIST_DIR}/gzip_doc.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/keldrix.1 ${CMAKE_CURRENT_LIST_DIR}/gzip_doc.cmake
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_command(
    OUTPUT ${_keldrix_changelog}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${KELDRIX_GZIP} -DKIND=changelog
            -DSOURCE=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${_keldrix_changelog}
            "-DMAINTAINER=${KELDRIX_MAINTAINER}" -P ${CMAKE_CURRENT_LIST_DIR}/gzip_doc.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_LIST_DIR}/gzip_doc.cmake
    COMMENT "Compressing the change log"
    VERBATIM)
  add_custom_target(keldrix_docs ALL DEPENDS ${_keldrix_man_page} ${_keldrix_changelog})
  install(FILES ${_keldrix_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_keldrix_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Packaging. The version is the one of project(); the Debian description is
# the summary line followed by CPACK_PACKAGE_DESCRIPTION.
set(CPACK_PACKAGE_NAME keldrix)
set(CPACK_PACKAGE_VENDOR "the KELDRIX authors")
set(CPACK_PACKAGE_CONTACT "${KELDRIX_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "file area editor for RemoteAccess BBS: FILES.RA to a text listing and back")
set(CPACK_PACKAGE_DESCRIPTION
    "KELDRIX turns the file-area configuration of a RemoteAccess bulletin-board
system (FILES.RA and FILES.RDX) into a fixed-column text listing that the sysop
edits in any text editor, and rebuilds FILES.RA and FILES.RDX from it. It can
renumber the areas and moves each area's file-database files along. It runs on
the files the board uses under DOSBox, dosemu or emu2.")
set(CPACK_STRIP_FILES ON)

if(NOT DEFINED CPACK_GENERATOR)
  if(WIN32)
    set(CPACK_GENERATOR ZIP)
  else()
    set(CPACK_GENERATOR DEB)
  endif()
endif()

# Windows: keldrix-<version>-win64.zip, whose one directory of that name
# holds keldrix.exe (stripped, the C++ runtime linked in) and its documents.
if(WIN32)
  set(CPACK_PACKAGE_FILE_NAME keldrix-${PROJECT_VERSION}-win64)
endif()

# Debian: keldrix_<version>_<arch>.deb, the architecture from dpkg.
if(NOT WIN32)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELDRIX_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  find_program(KELDRIX_DPKG dpkg)
  if(KELDRIX_DPKG)
    execute_process(COMMAND ${KELDRIX_DPKG} --print-architecture
                    OUTPUT_VARIABLE KELDRIX_DEB_ARCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE KELDRIX_DPKG_RESULT)
    if(KELDRIX_DPKG_RESULT EQUAL 0 AND KELDRIX_DEB_ARCH)
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KELDRIX_DEB_ARCH})
    endif()
  endif()
  # The Depends line comes from dpkg-shlibdeps (dpkg-dev), which CPack runs
  # through the file utility; without them the package names no dependencies.
  find_program(KELDRIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(KELDRIX_FILE file)
  if(KELDRIX_DPKG_SHLIBDEPS AND KELDRIX_FILE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    message(STATUS "dpkg-shlibdeps or file not found: the .deb will list no dependencies")
  endif()
endif()

include(CPack)
