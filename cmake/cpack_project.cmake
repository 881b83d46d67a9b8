# Read by cpack for each generator. The Debian package takes the program's files and the
# component "deb" (copyright, changelog.gz, lintian override) instead of LICENSE; the tarball takes
# what a plain installation installs.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${build};dirhop;Unspecified;/;${build};dirhop;deb;/")
endif()
