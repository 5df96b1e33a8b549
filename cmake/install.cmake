# Install rules and the Debian package.
#
#   cmake --install <build> [--prefix /usr/local]
#     <prefix>/bin/keldrix
#     <prefix>/share/man/man1/keldrix.1                   (not on Windows)
#     <prefix>/share/bash-completion/completions/keldrix  (not on Windows)
#
#   cpack -G DEB   (in a build tree)
#     keldrix_<version>_<arch>.deb, installed below /usr

include(GNUInstallDirs)

install(TARGETS keldrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/keldrix.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/contrib/bash-completion/keldrix
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

# Packaging. The version is the one of project(); the Debian description is
# the summary line followed by CPACK_PACKAGE_DESCRIPTION.
set(CPACK_PACKAGE_NAME keldrix)
set(CPACK_PACKAGE_VENDOR "KELDRIX developers")
set(CPACK_PACKAGE_CONTACT "KELDRIX developers")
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

# Debian: keldrix_<version>_<arch>.deb, the architecture from dpkg.
if(NOT WIN32)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KELDRIX developers")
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
