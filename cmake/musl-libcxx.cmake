# A build against musl instead of glibc, the stand-in here for the systems whose C library is not
# glibc: clang compiles with musl's headers and libc++'s, and musl-gcc links every program
# statically with musl's C library.
#   cmake -S . -B build-musl -DCMAKE_TOOLCHAIN_FILE=cmake/musl-libcxx.cmake \
#         -DDIRHOP_GTEST_SOURCE_DIR=/usr/src/googletest
# Needs (Debian) clang, libc++-dev, libc++abi-dev, musl-tools and, for the tests, googletest. No
# C++ library built for musl is packaged, so the libc++ built for glibc is linked in, with
# musl_glibc_compat.c for the few glibc functions it calls.
set(CMAKE_CXX_COMPILER clang++)

execute_process(COMMAND clang++ -print-resource-dir
                OUTPUT_VARIABLE clang_resources OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND clang++ -print-file-name=libc++abi.a
                OUTPUT_VARIABLE libcxxabi OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(libcxx_dir ${libcxxabi} DIRECTORY)  # LLVM's own lib/: libc++, libunwind
find_path(musl_include NAMES stdio.h PATHS /usr/include/x86_64-linux-musl /usr/lib/musl/include NO_DEFAULT_PATH)
find_program(musl_gcc musl-gcc)
find_path(libcxx_include NAMES __config PATHS /usr/include/c++/v1 ${libcxx_dir}/../include/c++/v1 NO_DEFAULT_PATH)
if(NOT musl_include OR NOT musl_gcc OR NOT libcxx_include OR NOT EXISTS ${libcxx_dir}/libunwind.a)
  message(FATAL_ERROR "The musl build needs musl-tools, clang, libc++-dev and libc++abi-dev")
endif()

# Only musl's headers and libc++'s, never the system's.
set(CMAKE_CXX_FLAGS_INIT
    "-nostdinc -nostdinc++ -isystem ${libcxx_include} -isystem ${clang_resources}/include -isystem ${musl_include} -D_LIBCPP_HAS_MUSL_LIBC")
# musl-gcc brings musl's start files and C library; libunwind finds the unwind tables through the
# program's header, which a static link has only when asked for.
set(compat ${CMAKE_CURRENT_LIST_DIR}/musl_glibc_compat.c)
set(CMAKE_CXX_LINK_EXECUTABLE
    "${musl_gcc} -static -Wl,--eh-frame-hdr <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${libcxx_dir}/libc++.a ${libcxx_dir}/libc++abi.a ${libcxx_dir}/libunwind.a ${compat}")
# musl-gcc links with the start files of a program loaded at a fixed address, which cannot start a
# static PIE: z_subprg is linked with -static.
set(DIRHOP_STATIC_PIE OFF CACHE BOOL "Link the static z_subprg as a static PIE where the toolchain can")
