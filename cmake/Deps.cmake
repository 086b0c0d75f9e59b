# Third-party libraries, all from Debian packages installed by scripts/setup.
find_package(Threads REQUIRED)

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
  pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
  pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
  pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
endif()

# spdlog and fmt, header-only. Only their own folders of /usr/include join the include path, so a
# cross build never sees the host's C library headers.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/deps/include)
foreach(header spdlog/spdlog.h fmt/core.h)
  if(NOT EXISTS /usr/include/${header})
    message(FATAL_ERROR "/usr/include/${header} is missing: run scripts/setup")
  endif()
  get_filename_component(lib ${header} DIRECTORY)
  file(CREATE_LINK /usr/include/${lib} ${CMAKE_BINARY_DIR}/deps/include/${lib} SYMBOLIC)
endforeach()
add_library(sk_spdlog INTERFACE)
target_include_directories(sk_spdlog SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/deps/include)
target_compile_definitions(sk_spdlog INTERFACE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)

# stb_image is header-only; exactly one translation unit defines its implementation.
if(NOT WIN32)
  find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
  add_library(stb_image INTERFACE)
  target_include_directories(stb_image SYSTEM INTERFACE ${STB_INCLUDE_DIR})
endif()

if(SK_BUILD_TESTS AND CMAKE_CROSSCOMPILING)
  # GoogleTest from Debian's sources, built with the cross compiler.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  # Its own build names the targets GTest::gtest, GTest::gtest_main and GTest::gmock.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
elseif(SK_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
