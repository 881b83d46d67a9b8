# What the packages document themselves with, taken from the project version and LICENSE:
#   dirhop_install_gzipped(FILE DESTINATION [COMPONENT c] [EXCLUDE_FROM_ALL])  installs FILE as FILE.gz
#   component "deb" (not in a plain installation; cpack -G DEB adds it): the machine-readable
#   copyright, changelog.gz and, for a static z_subprg, the lintian override that says why.
find_program(DIRHOP_GZIP gzip)
set(DIRHOP_MAINTAINER "dirhop authors <dirhop@example.org>")

# Best compression, no name or time inside, so that two builds give the same bytes. Without gzip,
# the file is installed as it is.
function(dirhop_install_gzipped file destination)
  cmake_parse_arguments(PARSE_ARGV 2 arg "EXCLUDE_FROM_ALL" "COMPONENT" "")
  set(options COMPONENT Unspecified)
  if(arg_COMPONENT)
    set(options COMPONENT ${arg_COMPONENT})
  endif()
  if(arg_EXCLUDE_FROM_ALL)
    list(APPEND options EXCLUDE_FROM_ALL)
  endif()
  if(NOT DIRHOP_GZIP)
    install(FILES ${file} DESTINATION ${destination} ${options})
    return()
  endif()
  get_filename_component(name ${file} NAME)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  execute_process(COMMAND ${DIRHOP_GZIP} -9nc ${file} OUTPUT_FILE ${gz} COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${gz} DESTINATION ${destination} ${options})
endfunction()

# copyright: the notice and the licence text from LICENSE, as one "License: Expat" paragraph
# (each line indented by one space, an empty line written " .").
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE notice REGEX "^Copyright \\(c\\) ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" DIRHOP_COPYRIGHT "${notice}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(FIND "${license}" "Permission is hereby granted" start)
string(SUBSTRING "${license}" ${start} -1 license)
string(STRIP "${license}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
set(DIRHOP_LICENSE_TEXT " ${license}")
set(debian ${CMAKE_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${debian}/copyright @ONLY)
install(FILES ${debian}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)

# changelog: one entry for this version, dated now (or SOURCE_DATE_EPOCH).
string(TIMESTAMP DIRHOP_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${debian}/changelog @ONLY)
dirhop_install_gzipped(${debian}/changelog ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)

# A static PIE is a shared object to lintian, one that needs no library; plain -static is a
# statically linked binary.
if(DIRHOP_LINK_OPTIONS STREQUAL "-static-pie")
  set(DIRHOP_LINTIAN_TAG shared-library-lacks-prerequisites)
  set(DIRHOP_LINTIAN_REASON "\n# It is a static PIE: it needs no library, and its addresses are still randomised.")
elseif(DIRHOP_LINK_OPTIONS)
  set(DIRHOP_LINTIAN_TAG statically-linked-binary)
  set(DIRHOP_LINTIAN_REASON "")
endif()
if(DIRHOP_LINK_OPTIONS)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides.in ${debian}/lintian-overrides @ONLY)
  install(FILES ${debian}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME dirhop COMPONENT deb EXCLUDE_FROM_ALL)
endif()
