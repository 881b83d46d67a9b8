# The Windows program: z_subprg.exe on the Windows platform layer, linked statically so that
# nothing needs to be shipped beside it, and the command scripts z.cmd and y.cmd. `cpack -G ZIP`
# packs the three with a short README. The Linux build runs this program under wine
# (tests/windows/run); the only test program built here is z_subprg_test below.
add_library(dirhop_windows STATIC
  src/platform/windows/bounded_call.cc
  src/platform/windows/console.cc
  src/platform/windows/file_system.cc
  src/platform/windows/memory.cc
  src/platform/windows/memory_file.cc
  src/platform/windows/text.cc)
target_include_directories(dirhop_windows PUBLIC src)
dirhop_unity_build(dirhop_windows)

add_executable(z_subprg src/windows_main.cc)
target_link_libraries(z_subprg PRIVATE dirhop_search dirhop_windows dirhop_argument_split)
target_link_options(z_subprg PRIVATE -static)

# The tests' build of the program, never installed: with DIRHOP_TEST_ARGUMENTS it writes the
# arguments it received instead of searching, to show what reaches it through z.cmd; with
# DIRHOP_TEST_STALL a directory of that name counts as on a network drive and never answers; with
# DIRHOP_TEST_REWRITE_PAUSE a rewrite of the memory waits that many milliseconds before its move.
add_executable(z_subprg_test src/windows_main.cc)
target_compile_definitions(z_subprg_test PRIVATE DIRHOP_TEST_HOOKS)
target_link_libraries(z_subprg_test PRIVATE dirhop_search dirhop_windows dirhop_argument_split)
target_link_options(z_subprg_test PRIVATE -static)

# The benchmarks' floor on this system (bench/run windows): the bare listings of a run.
if(DIRHOP_BENCH)
  add_executable(dirhop_floor_windows bench/floor_windows.cc)
  target_link_options(dirhop_floor_windows PRIVATE -static)
endif()

# One script under both names: it reads the drive list of the name it was called by.
foreach(name z y)
  configure_file(shell/dirhop.cmd ${CMAKE_CURRENT_BINARY_DIR}/${name}.cmd COPYONLY)
endforeach()

install(TARGETS z_subprg RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/z.cmd ${CMAKE_CURRENT_BINARY_DIR}/y.cmd DESTINATION .)
install(FILES shell/README-windows.txt DESTINATION . RENAME README.txt)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_PACKAGE_NAME dirhop)
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
