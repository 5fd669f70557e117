# Test helpers shared by every folder.
enable_testing()
find_package(GTest REQUIRED)

# Environment every test runs in: no display, no audio device.
set(RUVU_TEST_ENV "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")

# ruvu_add_gtest(<name> SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2])
# Builds a GoogleTest binary and registers it as one CTest test. Tests make their own temporary
# folders (mkdtemp under TMPDIR or /tmp), so binaries can run in parallel.
function(ruvu_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  # The thread-sanitised build runs only the tests labelled "tsan", and the fuzz build runs only
  # its fuzzers: other test binaries are still defined there (so folders may set properties on
  # them) but are never built or run.
  set(skip OFF)
  if((RUVU_TSAN AND NOT "tsan" IN_LIST T_LABELS) OR RUVU_FUZZ)
    set(skip ON)
  endif()
  if(skip)
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
  else()
    add_executable(${name} ${T_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(skip)
    return()
  endif()
  set(labels unit ${T_LABELS})
  # One CTest test per binary: binaries run in parallel with each other, and list-valued
  # properties (environment, labels) reach the test intact.
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${RUVU_TEST_ENV}" LABELS "${labels}" TIMEOUT 600)
endfunction()

# ruvu_add_benchmark(<name> SOURCES ... LIBS ...): Google Benchmark binaries; never run by CTest.
function(ruvu_add_benchmark name)
  if(NOT RUVU_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# ruvu_add_fuzzer(<name> SOURCES ... LIBS ... [SECONDS n]): a libFuzzer target, built only with
# RUVU_FUZZ (clang). CTest runs it for a bounded time under the label "fuzz".
function(ruvu_add_fuzzer name)
  if(NOT RUVU_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${F_SECONDS} -rss_limit_mb=2048
           -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${corpus})
  # A sanitizer finding ends the run with an error, and so fails the test.
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 120
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endfunction()
