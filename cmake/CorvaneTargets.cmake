# Small helpers that register the project's libraries, tests, benchmarks and fuzz targets the same way everywhere.

# corvane_add_library(<name> [PUBLIC <libs>...] [PRIVATE <libs>...] [EXTRA_SOURCES <files>...])
# Builds the shared library libcorvane-<name> (target corvane-<name>) from every .cpp, .h and .qrc below the library
# folder; tests/, bench/, fuzz/ and testing/ are never part of the library. The library's export macro is defined
# in <Name>Export.h beside it.
function(corvane_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE;EXTRA_SOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "(^|/)(tests|bench|fuzz|testing)/")
  add_library(corvane-${name} SHARED ${sources} ${ARG_EXTRA_SOURCES})
  string(TOUPPER "${name}" upper)
  string(REPLACE "-" "_" upper "${upper}")
  target_compile_definitions(corvane-${name} PRIVATE CN_${upper}_LIBRARY)
  target_link_libraries(corvane-${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  foreach(sub testing tests bench fuzz)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()

# corvane_add_gtest(<target> [QT_MAIN [OFFSCREEN]] SOURCES <files>... [LINK <libs>...] [LABELS <label>]
#                   [PROPERTIES <k v>...])
# One GoogleTest program whose cases CTest lists one by one. Discovery runs before the tests, so programs
# that need a display do not break a headless build. QT_MAIN gives the program a QApplication (OFFSCREEN puts it
# on the offscreen platform with the Fusion style; without it the program needs a display and gets the label gui).
function(corvane_add_gtest target)
  if(NOT CN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT_MAIN;OFFSCREEN" "LABELS" "SOURCES;LINK;PROPERTIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set(labels ${ARG_LABELS})
  if(ARG_QT_MAIN)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/QtGTestMain.cpp)
    target_link_libraries(${target} PRIVATE Qt5::Widgets Qt5::Test)
    if(ARG_OFFSCREEN)
      target_compile_definitions(${target} PRIVATE CN_TEST_OFFSCREEN)
    elseif(NOT labels)
      set(labels gui)
    endif()
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock Threads::Threads)
  set(props ${ARG_PROPERTIES})
  if(labels)
    list(APPEND props LABELS ${labels})
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# corvane_add_bench(<target> SOURCES <files>... [LINK <libs>...])
# A Google Benchmark program; scripts/bench.sh runs every bench_* in a Release build. Never part of CTest.
function(corvane_add_bench target)
  if(NOT CN_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINK} benchmark::benchmark Threads::Threads)
endfunction()

# corvane_add_fuzzer(<name> SOURCES <files>... [LINK <libs>...])
# With CN_BUILD_FUZZ (clang) this is a libFuzzer program fuzz_<name>. Otherwise the same entry point is linked
# with a small replay driver and registered as a test that feeds it every file of fuzz/<name>_corpus and
# fuzz/<name>_crashers, so seeds and every crasher ever found keep running in CI.
function(corvane_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${name}_corpus)
  set(crashers ${CMAKE_CURRENT_SOURCE_DIR}/${name}_crashers)
  if(CN_BUILD_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LINK})
  elseif(CN_BUILD_TESTS)
    add_executable(replay_${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/FuzzReplayMain.cpp)
    target_link_libraries(replay_${name} PRIVATE ${ARG_LINK})
    add_test(NAME fuzz_replay.${name} COMMAND replay_${name} ${corpus} ${crashers})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS fuzz-replay)
  endif()
endfunction()

# corvane_generate_qrc(<out-var> <folder> <prefix>)
# Writes a Qt resource collection listing every file below <folder> under ":/<prefix>/<relative path>", so that
# adding a resource file is enough to ship it. Sets <out-var> to the generated .qrc (compile it with AUTORCC).
function(corvane_generate_qrc out folder prefix)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${folder}/*)
  list(SORT files)
  set(body "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/${prefix}\">\n")
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${folder} ${f})
    string(APPEND body "  <file alias=\"${rel}\">${f}</file>\n")
  endforeach()
  string(APPEND body "</qresource>\n</RCC>\n")
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" stem "${prefix}")
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${stem}.qrc)
  file(CONFIGURE OUTPUT ${qrc} CONTENT "${body}" @ONLY)
  set(${out} ${qrc} PARENT_SCOPE)
endfunction()
