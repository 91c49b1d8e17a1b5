# kv_library(<name> [DEPS ...] [PUBLIC_DEPS ...])
# One static library per source folder; sources are the folder's .cpp files.
function(kv_library name)
  cmake_parse_arguments(A "" "" "DEPS;PUBLIC_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
  kv_register_library(${name})
endfunction()

# Every library of the project; tests, fuzz targets and benchmarks link them all.
function(kv_register_library name)
  set_property(GLOBAL APPEND PROPERTY KV_ALL_LIBS ${name})
endfunction()

# Environment of every test, also when ctest is run by hand (one variable: the
# property takes a single value here). Leak suppressions are built into the test main.
set(KV_TEST_ENV "QT_QPA_PLATFORM=offscreen")

# kv_test_suite(<folder> LIBS ...): every .cpp in tests/<folder> makes one test program.
function(kv_test_suite folder)
  get_property(A_LIBS GLOBAL PROPERTY KV_ALL_LIBS)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/LeakSuppressions.cpp)
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${exe} PRIVATE ${A_LIBS} kv_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${exe} PRIVATE
    KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KV_BIN_DIR="${KV_BIN_DIR}"
    KV_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  # Tests read the data staged beside the program.
  if(TARGET kv_data)
    add_dependencies(${exe} kv_data)
  endif()
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${KV_TEST_ENV}")
endfunction()

# kv_fuzz_target(<name> <source> LIBS ...): a libFuzzer program run for a few seconds by ctest.
function(kv_fuzz_target name src)
  get_property(A_LIBS GLOBAL PROPERTY KV_ALL_LIBS)
  if(NOT KV_FUZZ)
    return()
  endif()
  add_executable(fuzz_${name} ${src} ${CMAKE_SOURCE_DIR}/tests/support/LeakSuppressions.cpp)
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${A_LIBS})
  set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  set(args -max_total_time=${KV_FUZZ_SECONDS} -rss_limit_mb=4096 -timeout=10)
  if(EXISTS ${corpus})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/corpus_${name})
    list(APPEND args ${CMAKE_BINARY_DIR}/fuzz/corpus_${name} ${corpus})
  endif()
  add_test(NAME fuzz.${name} COMMAND fuzz_${name} ${args})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz ENVIRONMENT "${KV_TEST_ENV}")
endfunction()
