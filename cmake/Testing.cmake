include(GoogleTest)

# sk_add_test(NAME name LABEL unit|integration|ui|e2e SOURCES ... LIBS ... [ENV VAR=VALUE ...]
#             [LOCKS resource ...])
# One GoogleTest executable; each of its tests becomes a CTest test with the given label. Tests that
# share a lock never run at the same time (ctest -j): "silent_installer" is held by every test that
# runs a product installer or ends one by its process name, which is machine-wide.
function(sk_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS;ENV;LOCKS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} sk_testsupport GTest::gmock GTest::gtest_main Threads::Threads)
  # `if (c) EXPECT_EQ(...)` is idiomatic in tables of cases; the macro's inner if trips this warning.
  target_compile_options(${T_NAME} PRIVATE -Wno-dangling-else)
  set(props LABELS ${T_LABEL})
  if(T_ENV)
    list(APPEND props ENVIRONMENT "${T_ENV}")
  endif()
  if(T_LOCKS)
    list(APPEND props RESOURCE_LOCK "${T_LOCKS}")
  endif()
  if(CMAKE_CROSSCOMPILING)
    # One test per program: the program runs once under the emulator (wine) with all its cases.
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES ${props})
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
  endif()
endfunction()

# sk_add_test_folder(NAME name LABEL label LIBS ... [ENV ...]): every *Test.cpp of the current
# folder in one test executable.
function(sk_add_test_folder)
  cmake_parse_arguments(T "" "NAME;LABEL" "LIBS;ENV;LOCKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*Fixture.cpp)
  if(NOT sources)
    return()
  endif()
  sk_add_test(NAME ${T_NAME} LABEL ${T_LABEL} SOURCES ${sources} LIBS ${T_LIBS} ENV ${T_ENV} LOCKS ${T_LOCKS})
endfunction()
