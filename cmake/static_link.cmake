# Sets DIRHOP_LINK_OPTIONS, the link options of z_subprg: -static-pie when DIRHOP_STATIC and
# DIRHOP_STATIC_PIE and the toolchain makes a static PIE that starts, else -static when it can link
# statically at all, else nothing (a dynamic link, with a warning when a static one was asked for).
include(CheckCXXSourceCompiles)
include(CheckCXXSourceRuns)

set(DIRHOP_LINK_OPTIONS "")
if(NOT DIRHOP_STATIC)
  message(STATUS "z_subprg: linked dynamically")
  return()
endif()

# A toolchain may link a static PIE that its C library cannot start (it crashes before main), so
# the probe runs where it can.
set(probe "#include <string>\nint main(int argc, char**) { std::string s(argc, 'x'); return s.size() == 1 ? 0 : 1; }\n")
macro(dirhop_probe_link result)
  if(CMAKE_CROSSCOMPILING)
    check_cxx_source_compiles("${probe}" ${result})
  else()
    check_cxx_source_runs("${probe}" ${result})
  endif()
endmacro()

set(CMAKE_REQUIRED_FLAGS -fPIE)
if(DIRHOP_STATIC_PIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  dirhop_probe_link(DIRHOP_CAN_LINK_STATIC_PIE)
endif()
if(DIRHOP_STATIC_PIE AND DIRHOP_CAN_LINK_STATIC_PIE)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)  # every object of a static PIE is position-independent
  set(DIRHOP_LINK_OPTIONS -static-pie)
else()
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  dirhop_probe_link(DIRHOP_CAN_LINK_STATIC)
  if(DIRHOP_CAN_LINK_STATIC)
    set(DIRHOP_LINK_OPTIONS -static)
  else()
    message(WARNING "The toolchain cannot link statically (no static C or C++ library?): "
                    "z_subprg is linked dynamically. -DDIRHOP_STATIC=OFF says so and drops this warning.")
  endif()
endif()
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
message(STATUS "z_subprg: linked ${DIRHOP_LINK_OPTIONS}")
