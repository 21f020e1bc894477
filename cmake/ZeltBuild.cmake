# Shared build settings of both presets.
include(CTest)
option(ZELT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZELT_BENCHMARKS "Build the benchmarks under bench/" OFF)

set(ZELT_WARNINGS -Wall -Wextra -Wformat=2 -Wno-unused-parameter)

if(ZELT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# zelt::win32 is the Windows API the product code is written against:
# winsim on Linux, the real system libraries in the cross build.
add_library(zelt_win32 INTERFACE)
add_library(zelt::win32 ALIAS zelt_win32)
if(WIN32)
  target_compile_definitions(zelt_win32 INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  target_link_libraries(zelt_win32 INTERFACE kernel32 advapi32 shell32 ole32 oleaut32 userenv
                        winspool wintrust crypt32 setupapi sfc msi ntdll)
else()
  target_link_libraries(zelt_win32 INTERFACE winsim)
endif()

# GoogleTest is built from Debian's sources with the same compiler and flags as the tests.
if(BUILD_TESTING AND NOT TARGET gtest)
  set(ZELT_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${ZELT_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
endif()

# zelt_add_gtest(name SOURCES ... LIBS ...): one test executable, its cases registered with CTest.
function(zelt_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZELT_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(WIN32)
    target_link_options(${name} PRIVATE -static)
    zelt_add_wine_test(${name} COMMAND ${name} --gtest_brief=1)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Wine: one prefix per build tree, one persistent wineserver for the whole test run.
if(WIN32)
  set(ZELT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  add_test(NAME wine_start COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh start ${ZELT_WINEPREFIX})
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
  add_test(NAME wine_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh stop ${ZELT_WINEPREFIX})
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
endif()

# zelt_add_wine_test(name COMMAND target-or-program args...): a test that runs under Wine.
function(zelt_add_wine_test name)
  cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine
                       ENVIRONMENT "WINEPREFIX=${ZELT_WINEPREFIX};WINEDEBUG=-all")
endfunction()
