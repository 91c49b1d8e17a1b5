# Headers nearly every translation unit of the project reads; precompiled once per target.
set(KV_STD_PCH <algorithm> <cstdint> <cstring> <filesystem> <functional> <map> <memory> <string>
    <string_view> <vector>)

# kv_library(<name> [DEPS ...] [PUBLIC_DEPS ...])
# One shared library per source folder; sources are the folder's .cpp files. Shared, so a
# process holds one copy of every process-wide object and the many test, fuzz and benchmark
# programs link in moments.
function(kv_library name)
  cmake_parse_arguments(A "" "" "DEPS;PUBLIC_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
  kv_precompile(${name})
  kv_register_library(${name})
endfunction()

# kv_precompile(<target> [headers ...]): the common headers and any given ones, precompiled.
function(kv_precompile target)
  if(KV_PCH)
    target_precompile_headers(${target} PRIVATE ${KV_STD_PCH} ${ARGN})
  endif()
endfunction()

# kv_shared_precompile(<group> <target> [headers ...]): the programs of one group (test
# programs, fuzz targets, benchmarks) are compiled with the same flags, so the first one
# precompiles the common headers and the others read its copy. The copy is made by an object
# library of no code with the first program's settings: a program that reads another's copy
# waits for that target as a whole, and a program would be linked only once every library is,
# which held up the compiling of all the others until then.
function(kv_shared_precompile group target)
  if(NOT KV_PCH)
    return()
  endif()
  set(host kv_pch_${group})
  if(NOT TARGET ${host})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${host}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled headers of the ${group} programs.\n")
    add_library(${host} OBJECT ${source})
    foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES LINK_LIBRARIES)
      get_target_property(value ${target} ${property})
      if(value)
        set_property(TARGET ${host} PROPERTY ${property} "${value}")
      endif()
    endforeach()
    kv_precompile(${host} ${ARGN})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# kv_glue_code(<target>): test and benchmark code around the libraries. Under the sanitizers
# it is compiled unoptimised and without the fuzzers' coverage counters (no fuzz target runs
# it): it compiles several times faster, and a run spends its time in the optimised libraries.
# It keeps the address checks but not the undefined-behaviour checks, which cost a third of
# its compile time; the libraries under test keep both.
function(kv_glue_code target)
  if(KV_SANITIZE)
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=undefined)
  endif()
  if(KV_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# Every library of the project; tests, fuzz targets and benchmarks link them all.
function(kv_register_library name)
  set_property(GLOBAL APPEND PROPERTY KV_ALL_LIBS ${name})
endfunction()

# Outside libraries that tests and fuzz targets call themselves (to make or check archives
# and documents), not only through the project's libraries.
set(KV_TEST_DIRECT_LIBS PkgConfig::LIBZIP PkgConfig::LIBXML2 ZLIB::ZLIB)

# Environment of every test, also when ctest is run by hand. Leak suppressions are built
# into the test main. The test command runs a process per core: the outside tools the tests
# read pictures with (tesseract, ImageMagick) run on one thread each, as their OpenMP teams
# of a thread per core would spin against each other and the other tests, a page's reading
# then taking twenty seconds instead of a third of one. Their pictures of tens of megabytes
# take large pages (the C library's allocator asks for them): on a busy virtual machine a
# fault per 4 KB page of fresh memory made ImageMagick's canvas of a photo take 2 s, not 1.3.
set(KV_TEST_ENV "QT_QPA_PLATFORM=offscreen;OMP_THREAD_LIMIT=1;GLIBC_TUNABLES=glibc.malloc.hugetlb=1")

# kv_test_suite(<folder>): every .cpp in tests/<folder> and its subfolders (but stubs) makes one test program. It runs as
# few processes: one, or for a large program one per shard of its tests (GoogleTest's own
# sharding), so Qt, fontconfig and the sanitizer run-time start a handful of times, not
# once per test. Each process writes its GoogleTest report to test-results/ for the summary.
set(KV_TESTS_PER_SHARD 50 CACHE STRING "Test cases per process of a test program, about")
# A program whose cases cost seconds each sets KV_TESTS_PER_SHARD_<folder> lower before the
# call, so that none of its processes holds up the end of the test command.
# Sources whose test cases each run as a process of their own (whole-program walks).
set(KV_WALK_SOURCES "/shell/app/[A-Za-z]*ProcessTest\\.cpp$|/shell/app/MenuWalkTest\\.cpp$|/shell/app/WholePathTest\\.cpp$")
function(kv_test_suite folder)
  get_property(A_LIBS GLOBAL PROPERTY KV_ALL_LIBS)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  # Stand-in plug-ins and engines beside the tests are libraries of their own.
  list(FILTER srcs EXCLUDE REGEX "/[a-z_]*stubs/")
  if(NOT srcs)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/LeakSuppressions.cpp)
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${exe} PRIVATE ${A_LIBS} ${KV_TEST_DIRECT_LIBS} kv_testsupport GTest::gtest GTest::gmock)
  kv_glue_code(${exe})
  kv_shared_precompile(tests ${exe} <gtest/gtest.h> <gmock/gmock.h>)
  # Tests read the data staged beside the program.
  if(TARGET kv_data)
    add_dependencies(${exe} kv_data)
  endif()
  # Scanning goes through the helper program of the build.
  add_dependencies(${exe} kolvane-scan)
  # Shards by the number of test cases written in the sources. The whole-program walks
  # (and the in-process walks of every menu and path) last minutes each: every one is a
  # process of its own, so that the slowest process stays as short as its walk and the
  # test command can start the longest first; the shards leave them out.
  set(cases 0)
  set(walks "")
  foreach(src ${srcs})
    file(STRINGS ${src} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    if(src MATCHES "${KV_WALK_SOURCES}")
      foreach(line ${lines})
        if(line MATCHES "^TEST(_F)?\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\)")
          list(APPEND walks "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
          continue()
        endif()
        math(EXPR cases "${cases} + 1")
      endforeach()
      continue()
    endif()
    list(LENGTH lines n)
    math(EXPR cases "${cases} + ${n}")
  endforeach()
  foreach(walk ${walks})
    set(name ${folder}.${walk})
    add_test(NAME ${name} COMMAND ${exe})
    set_tests_properties(${name} PROPERTIES LABELS "unit;walk" ENVIRONMENT
      "${KV_TEST_ENV};KV_TEST_PART=${walk};GTEST_BRIEF=1;GTEST_OUTPUT=xml:${CMAKE_BINARY_DIR}/test-results/${name}.xml")
  endforeach()
  if(walks AND cases EQUAL 0)
    return()
  endif()
  set(env ${KV_TEST_ENV})
  if(walks)
    string(REPLACE ";" ":" rest "${walks}")
    list(APPEND env "KV_TEST_PART=-${rest}")
  endif()
  set(per_shard ${KV_TESTS_PER_SHARD})
  if(DEFINED KV_TESTS_PER_SHARD_${folder})
    set(per_shard ${KV_TESTS_PER_SHARD_${folder}})
  endif()
  math(EXPR shards "(${cases} + ${per_shard} - 1) / ${per_shard}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    if(shards EQUAL 1)
      set(name ${folder})
    else()
      math(EXPR number "${index} + 1")
      set(name ${folder}-${number}of${shards})
    endif()
    add_test(NAME ${name} COMMAND ${exe})
    set_tests_properties(${name} PROPERTIES LABELS unit ENVIRONMENT
      "${env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};GTEST_BRIEF=1;GTEST_OUTPUT=xml:${CMAKE_BINARY_DIR}/test-results/${name}.xml")
  endforeach()
endfunction()

# kv_fuzz_target(<name> <source>): a libFuzzer program run for a few seconds by ctest. Extra
# libFuzzer flags for one target (a per-input time limit, say) go one per line into
# tests/fuzz/<name>.args.
function(kv_fuzz_target name src)
  get_property(A_LIBS GLOBAL PROPERTY KV_ALL_LIBS)
  if(NOT KV_FUZZ)
    return()
  endif()
  add_executable(fuzz_${name} ${src} ${CMAKE_SOURCE_DIR}/tests/support/LeakSuppressions.cpp)
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${A_LIBS} ${KV_TEST_DIRECT_LIBS})
  kv_shared_precompile(fuzz fuzz_${name})
  set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  set(args -max_total_time=${KV_FUZZ_SECONDS} -rss_limit_mb=4096 -timeout=10)
  set(extra_file ${CMAKE_SOURCE_DIR}/tests/fuzz/${name}.args)
  if(EXISTS ${extra_file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${extra_file})
    file(STRINGS ${extra_file} extra REGEX "^-")
    list(APPEND args ${extra})
  endif()
  if(EXISTS ${corpus})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/corpus_${name})
    list(APPEND args ${CMAKE_BINARY_DIR}/fuzz/corpus_${name} ${corpus})
  endif()
  add_test(NAME fuzz.${name} COMMAND fuzz_${name} ${args})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz ENVIRONMENT "${KV_TEST_ENV}")
endfunction()
