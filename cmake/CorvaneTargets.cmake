# Small helpers that register the project's libraries, tests, benchmarks and fuzz targets the same way everywhere.

# Precompiled headers. Parsing Qt's and GoogleTest's headers is most of the compile time of a small file: Qt
# libraries with several files parse the Qt headers they use most once, and test programs share one precompiled
# GoogleTest (and Qt) header per kind, built once for all of them. CN_PCH=OFF builds without, which also shows a
# file that forgets an include of its own.
option(CN_PCH "Precompile the Qt and GoogleTest headers" ON)
# A build made to run the tests once, as CI's is, compiles a third quicker without debug information and with the
# own code of the test programs (and of the benchmarks, which such a build only compiles) optimised less; the
# libraries and programs they test keep the build type's flags. Sanitizer builds keep their line tables, which their
# reports need.
option(CN_QUICK_TESTS "No debug information, and test and benchmark programs' own code at -O1" OFF)
if(CN_QUICK_TESTS AND NOT CN_SANITIZE)
  add_compile_options(-g0)
endif()
set(CN_PCH_MIN_SOURCES 4 CACHE STRING "Fewest C++ files for which a precompiled header of a library's own pays")
set(CN_PCH_STD_HEADERS <algorithm> <functional> <map> <memory> <string> <vector>)
# The Qt headers most files include, not whole modules: a smaller header is quicker to make and to load.
set(CN_PCH_QT_HEADERS <QApplication> <QColor> <QDebug> <QFile> <QImage> <QLabel> <QMouseEvent> <QPainter>
    <QPixmap> <QPointer> <QString> <QStyle> <QTimer> <QVariant> <QWidget>)
set(CN_PCH_GTEST_HEADERS <gtest/gtest.h>)

# corvane_pch_headers(<out-var> [QT] [GTEST]): the header list of a precompiled header of that kind.
function(corvane_pch_headers out)
  cmake_parse_arguments(ARG "QT;GTEST" "" "" ${ARGN})
  set(headers ${CN_PCH_STD_HEADERS})
  if(ARG_QT)
    list(APPEND headers ${CN_PCH_QT_HEADERS})
  endif()
  if(ARG_GTEST)
    list(APPEND headers ${CN_PCH_GTEST_HEADERS})
  endif()
  # C files never see it.
  list(TRANSFORM headers REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# corvane_source_count(<target> <out-var>): how many C++ files the target compiles.
function(corvane_source_count target out)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  list(LENGTH sources count)
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# corvane_precompile_headers(<target> [QT] [GTEST])
# Gives a target with enough C++ files a precompiled header of its own: Qt's most used headers and/or GoogleTest's,
# with the common parts of the standard library. Its own, so that its compile definitions always match. Libraries
# without Qt get none: the standard headers parse quickly, and a precompiled header would hide a public header that
# forgets an include.
function(corvane_precompile_headers target)
  cmake_parse_arguments(ARG "QT;GTEST" "" "" ${ARGN})
  if(NOT CN_PCH OR NOT (ARG_QT OR ARG_GTEST))
    return()
  endif()
  corvane_source_count(${target} count)
  if(count LESS CN_PCH_MIN_SOURCES)
    return()
  endif()
  corvane_pch_headers(headers ${ARGN})
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# corvane_share_test_pch(<test program>)
# A test program reuses the precompiled header of its kind, made once by a small program of its own: GoogleTest for
# programs without Qt, Qt's widget headers with GoogleTest for programs that link Qt's widgets. A header is only
# valid where the compile flags and the definitions it reads are the same (position-independent code,
# GTEST_HAS_PTHREAD, QT_NO_DEBUG, and what the project's libraries pass on to their users, such as QT_NO_EMIT):
# programs whose libraries pass on definitions share a header with the programs that get the same ones. Programs
# that link Qt without its widgets precompile nothing. GCC says so (-Winvalid-pch) where a header does not fit, and
# then reads the headers as usual.
function(corvane_share_test_pch target)
  if(NOT CN_PCH)
    return()
  endif()
  corvane_target_links(${target} "^Qt5::Widgets$" widgets)
  corvane_target_links(${target} "^Qt5::" qt)
  if(widgets)
    set(kind qt-gtest)
  elseif(qt)
    return()
  else()
    set(kind gtest)
  endif()
  get_target_property(links ${target} LINK_LIBRARIES)
  corvane_passed_definitions("${links}" definitions)
  if(definitions)
    list(REMOVE_DUPLICATES definitions)
    list(SORT definitions)
    string(MD5 digest "${definitions}")
    string(SUBSTRING ${digest} 0 8 digest)
    string(APPEND kind -${digest})
  endif()
  set(anchor corvane-pch-${kind})
  if(NOT TARGET ${anchor})
    set(source ${PROJECT_BINARY_DIR}/cmake/${anchor}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Carries the precompiled header that the test programs of a kind share.\nint main()\n{\n    return 0;\n}\n")
    add_executable(${anchor} EXCLUDE_FROM_ALL ${source})
    set_target_properties(${anchor} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(${anchor} PRIVATE GTest::gtest Threads::Threads)
    target_compile_definitions(${anchor} PRIVATE ${definitions})
    if(widgets)
      target_link_libraries(${anchor} PRIVATE Qt5::Widgets)
      corvane_pch_headers(headers QT GTEST)
    else()
      corvane_pch_headers(headers GTEST)
    endif()
    target_precompile_headers(${anchor} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${anchor})
endfunction()

# Code of the project includes from the repository root: #include "talvex/TalvexImage.h".
function(corvane_include_from_root target scope)
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
endfunction()

# Targets in a folder that runs Qt's meta-object compiler and that link Qt's widgets are Qt code through and through.
function(corvane_target_uses_qt target out)
  get_target_property(automoc ${target} AUTOMOC)
  set(widgets FALSE)
  if(automoc)
    corvane_target_links(${target} "^Qt5::Widgets$" widgets)
  endif()
  set(${out} ${widgets} PARENT_SCOPE)
endfunction()

# Sources of a library folder: every .cpp, .h, .ui and .qrc below it, except its tests/, bench/, fuzz/, testing/ and
# generators/ (programs that draw resources at build time).
function(corvane_library_sources out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "(^|/)(tests|bench|fuzz|testing|generators)/")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# corvane_target_links(<target> <regex> <out-var>): whether the target links something whose name matches, directly
# or through what libraries of the project pass on to their users (their PRIVATE links do not count).
function(corvane_target_links target regex out)
  get_target_property(links ${target} LINK_LIBRARIES)
  corvane_links_match("${links}" "${regex}" found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# corvane_passed_definitions(<links> <out-var>): the compile definitions that the project's libraries among the links
# pass on to their users, directly or through each other. Definitions that depend on the configuration are left out.
function(corvane_passed_definitions links out)
  set(found "")
  foreach(item IN LISTS links)
    if(TARGET "${item}")
      get_target_property(imported ${item} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(definitions ${item} INTERFACE_COMPILE_DEFINITIONS)
      if(definitions)
        list(FILTER definitions EXCLUDE REGEX "\\$<")
        list(APPEND found ${definitions})
      endif()
      get_target_property(passed ${item} INTERFACE_LINK_LIBRARIES)
      if(passed)
        corvane_passed_definitions("${passed}" more)
        list(APPEND found ${more})
      endif()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(corvane_links_match links regex out)
  set(found FALSE)
  foreach(item IN LISTS links)
    if(item MATCHES "${regex}")
      set(found TRUE)
    elseif(TARGET "${item}")
      get_target_property(imported ${item} IMPORTED)
      get_target_property(passed ${item} INTERFACE_LINK_LIBRARIES)
      if(NOT imported AND passed)
        corvane_links_match("${passed}" "${regex}" found)
      endif()
    endif()
    if(found)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Links, definitions, the precompiled header (on <compiled>, the target that compiles the sources, when not the
# library itself) and the sub-folders that every library gets.
function(corvane_finish_library target)
  cmake_parse_arguments(ARG "" "COMPILED" "PUBLIC;PRIVATE;DEFINITIONS" ${ARGN})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if(ARG_DEFINITIONS)
    target_compile_definitions(${target} PUBLIC ${ARG_DEFINITIONS})
  endif()
  corvane_include_from_root(${target} PUBLIC)
  set(compiled ${target})
  if(ARG_COMPILED)
    set(compiled ${ARG_COMPILED})
  endif()
  corvane_target_uses_qt(${compiled} qt)
  if(qt)
    corvane_precompile_headers(${compiled} QT)
  endif()
  foreach(sub testing tests bench fuzz)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()

# corvane_finish_folder(<folder>)
# Called by the top level for each folder of the project once it is added, so that targets made with plain
# add_library/add_executable get what the helpers give: every target includes from the repository root (libraries
# pass it on to their users), targets with several files precompile the Qt headers (Qt widget code, see
# corvane_target_uses_qt) and GoogleTest's (when they link it), and the folder's library corvane-<folder> gets its
# corvane:: alias and the project's version.
function(corvane_finish_folder folder)
  get_filename_component(name ${folder} NAME)
  if(TARGET corvane-${name})
    get_target_property(type corvane-${name} TYPE)
    get_target_property(version corvane-${name} VERSION)
    if(type STREQUAL "SHARED_LIBRARY" AND NOT version)
      set_target_properties(corvane-${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    endif()
    if(NOT TARGET corvane::${name})
      add_library(corvane::${name} ALIAS corvane-${name})
    endif()
  endif()
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(CN_QUICK_TESTS AND type STREQUAL "EXECUTABLE")
      corvane_target_links(${t} "^GTest::|^gtest|^benchmark::" checks)
      if(checks)
        target_compile_options(${t} PRIVATE -O1)
      endif()
    endif()
    if(type STREQUAL "UTILITY")
      continue()
    elseif(type STREQUAL "INTERFACE_LIBRARY")
      corvane_include_from_root(${t} INTERFACE)
      continue()
    elseif(type STREQUAL "EXECUTABLE")
      corvane_include_from_root(${t} PRIVATE)
    else()
      corvane_include_from_root(${t} PUBLIC)
    endif()
    get_target_property(pch ${t} PRECOMPILE_HEADERS)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT pch AND NOT reused)
      set(kinds "")
      corvane_target_uses_qt(${t} qt)
      if(qt)
        list(APPEND kinds QT)
      endif()
      corvane_target_links(${t} "^GTest::|^gtest" gtest)
      if(gtest)
        list(APPEND kinds GTEST)
      endif()
      corvane_source_count(${t} count)
      if(gtest AND type STREQUAL "EXECUTABLE")
        # Test programs share one header per kind (corvane_share_test_pch) instead of making their own.
        if(count GREATER_EQUAL CN_PCH_MIN_SOURCES)
          corvane_share_test_pch(${t})
        endif()
      else()
        corvane_precompile_headers(${t} ${kinds})
      endif()
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subfolders)
    corvane_finish_folder(${sub})
  endforeach()
endfunction()

# corvane_add_library(<name> [OBJECTS] [PUBLIC <libs>...] [PRIVATE <libs>...] [DEFINITIONS <defs>...]
#                     [EXTRA_SOURCES <files>...])
# Builds the shared library libcorvane-<name> (target corvane-<name>, alias corvane::<name>) from the library
# folder's sources, versioned like the project (libcorvane-<name>.so.2 -> .so.2.3.0). Users get the repository root as
# include path and the DEFINITIONS. The library's export macro is defined in <Name>Export.h beside it, switched to
# exporting by CN_<NAME>_LIBRARY while the library itself builds. OBJECTS compiles the sources once into the object
# library <name>-objects, which the shared library is made of and which test programs link to reach the classes the
# library does not export.
function(corvane_add_library name)
  cmake_parse_arguments(ARG "OBJECTS" "" "PUBLIC;PRIVATE;DEFINITIONS;EXTRA_SOURCES" ${ARGN})
  corvane_library_sources(sources)
  string(TOUPPER "${name}" upper)
  string(REPLACE "-" "_" upper "${upper}")
  set(compiled corvane-${name})
  if(ARG_OBJECTS)
    set(compiled ${name}-objects)
    add_library(${compiled} OBJECT ${sources} ${ARG_EXTRA_SOURCES})
    target_link_libraries(${compiled} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    corvane_include_from_root(${compiled} PUBLIC)
    if(ARG_DEFINITIONS)
      target_compile_definitions(${compiled} PUBLIC ${ARG_DEFINITIONS})
    endif()
    add_library(corvane-${name} SHARED)
    target_link_libraries(corvane-${name} PRIVATE ${compiled})
  else()
    add_library(corvane-${name} SHARED ${sources} ${ARG_EXTRA_SOURCES})
  endif()
  add_library(corvane::${name} ALIAS corvane-${name})
  set_target_properties(corvane-${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  target_compile_definitions(${compiled} PRIVATE CN_${upper}_LIBRARY)
  corvane_finish_library(corvane-${name} COMPILED ${compiled} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE}
    DEFINITIONS ${ARG_DEFINITIONS})
endfunction()

# corvane_add_static_library(<target> [PUBLIC <libs>...] [PRIVATE <libs>...] [DEFINITIONS <defs>...]
#                            [EXTRA_SOURCES <files>...] [EXCLUDE <files>...])
# The same for code that only the project's own programs link (the application's classes, shared by the program,
# its tests and its benchmarks): a static library of the folder's sources but the EXCLUDE ones (e.g. main.cpp),
# alias corvane::<target>. Its sub-folders are added last: the targets and variables they use come first.
function(corvane_add_static_library target)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE;DEFINITIONS;EXTRA_SOURCES;EXCLUDE" ${ARGN})
  corvane_library_sources(sources)
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  add_library(${target} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  add_library(corvane::${target} ALIAS ${target})
  corvane_finish_library(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE} DEFINITIONS ${ARG_DEFINITIONS})
endfunction()

# The entry points that many programs share are compiled once, as object libraries, not once per program.
# corvane_shared_main(<out-var> <kind>): the object library of one kind (qt-gtest, qt-gtest-offscreen, qt-bench,
# fuzz-replay), made on first use.
function(corvane_shared_main out kind)
  set(lib corvane-main-${kind})
  if(NOT TARGET ${lib})
    if(kind MATCHES "^qt-gtest")
      add_library(${lib} OBJECT ${PROJECT_SOURCE_DIR}/cmake/QtGTestMain.cpp)
      target_link_libraries(${lib} PRIVATE Qt5::Widgets GTest::gtest)
      if(kind STREQUAL "qt-gtest-offscreen")
        target_compile_definitions(${lib} PRIVATE CN_TEST_OFFSCREEN)
      endif()
    elseif(kind STREQUAL "qt-bench")
      add_library(${lib} OBJECT ${PROJECT_SOURCE_DIR}/cmake/QtBenchMain.cpp)
      target_link_libraries(${lib} PRIVATE Qt5::Widgets benchmark::benchmark)
    else()
      add_library(${lib} OBJECT ${PROJECT_SOURCE_DIR}/cmake/FuzzReplayMain.cpp)
    endif()
  endif()
  set(${out} ${lib} PARENT_SCOPE)
endfunction()

# Everything the ThreadSanitizer pass runs (test programs with the label tsan): scripts/test.sh --tsan builds this
# target alone instead of every test program.
if(NOT TARGET tsan_tests)
  add_custom_target(tsan_tests)
endif()

# Tests that bind the fixed sonar ports run through this launcher: as root each in a network namespace of its own,
# so they run side by side; otherwise one at a time on the whole machine. With --own-display each also gets an X
# server of its own (see the script).
set(CN_ISOLATED_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/run-isolated.sh)

# corvane_discover_tests(<target> [SONAR_PORTS [OWN_DISPLAY]] [PROPERTIES <k v>...])
# Registers each case of a GoogleTest program as a CTest test, discovered before the tests run, so programs that need
# a display do not break a headless build. A case's CTest name is its GoogleTest name (a parameterised case ends in
# the name its suite's name generator gives), never the printed bytes of its parameter, so that it stays the same
# from run to run. SONAR_PORTS: the cases run through the launcher above; OWN_DISPLAY: each on an X server of its own.
function(corvane_discover_tests target)
  cmake_parse_arguments(ARG "SONAR_PORTS;OWN_DISPLAY" "" "PROPERTIES" ${ARGN})
  if(ARG_SONAR_PORTS)
    # The launcher goes before the program in the discovery and in every test's command.
    set(launcher ${CN_ISOLATED_LAUNCHER})
    if(ARG_OWN_DISPLAY)
      list(APPEND launcher --own-display)
    endif()
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ${ARG_PROPERTIES})
endfunction()

# corvane_add_gtest(<target> [QT_MAIN [OFFSCREEN]] [SONAR_PORTS] SOURCES <files>... [LINK <libs>...]
#                   [LABELS <label>] [PROPERTIES <k v>...])
# One GoogleTest program whose cases CTest lists one by one (corvane_discover_tests). QT_MAIN gives the program a
# QApplication (OFFSCREEN puts it on the offscreen platform with the Fusion style; without it the program needs a
# display and gets the label gui). The program includes from the repository root (core/testing/... and the like) and
# precompiles GoogleTest's headers, and Qt's in a Qt folder.
function(corvane_add_gtest target)
  if(NOT CN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT_MAIN;OFFSCREEN;SONAR_PORTS" "LABELS" "SOURCES;LINK;PROPERTIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  corvane_include_from_root(${target} PRIVATE)
  set(labels ${ARG_LABELS})
  if(ARG_QT_MAIN)
    if(ARG_OFFSCREEN)
      corvane_shared_main(main qt-gtest-offscreen)
    else()
      corvane_shared_main(main qt-gtest)
      if(NOT labels)
        set(labels gui)
      endif()
    endif()
    target_link_libraries(${target} PRIVATE ${main} Qt5::Widgets Qt5::Test)
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock Threads::Threads)
  corvane_share_test_pch(${target})
  set(props ${ARG_PROPERTIES})
  if(labels)
    list(APPEND props LABELS ${labels})
  endif()
  if("tsan" IN_LIST labels)
    add_dependencies(tsan_tests ${target})
  endif()
  set(ports "")
  if(ARG_SONAR_PORTS)
    set(ports SONAR_PORTS)
  endif()
  corvane_discover_tests(${target} ${ports} PROPERTIES ${props})
endfunction()

# corvane_add_bench(<target> [QT_MAIN] SOURCES <files>... [LINK <libs>...])
# A Google Benchmark program; scripts/bench.sh runs every bench_* in a Release build. Never part of CTest.
# Without QT_MAIN the program uses benchmark's own main; with it, a main that creates a QApplication first.
function(corvane_add_bench target)
  if(NOT CN_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "QT_MAIN" "" "SOURCES;LINK" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  corvane_include_from_root(${target} PRIVATE)
  if(ARG_QT_MAIN)
    corvane_shared_main(main qt-bench)
    target_link_libraries(${target} PRIVATE ${main} Qt5::Widgets)
  else()
    target_link_libraries(${target} PRIVATE benchmark::benchmark_main)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LINK} benchmark::benchmark Threads::Threads)
endfunction()

# corvane_add_library_tests(<lib> [LINK <libs>...])
# The usual test programs of a library: tests/*Test.cpp form <lib>_tests; tests/threaded/*Test.cpp form
# <lib>_threaded_tests with the label tsan, which scripts/test.sh --tsan runs under ThreadSanitizer.
function(corvane_add_library_tests lib)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB plain CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  if(plain)
    corvane_add_gtest(${lib}_tests SOURCES ${plain} LINK corvane-${lib} ${ARG_LINK})
  endif()
  file(GLOB threaded CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/threaded/*Test.cpp)
  if(threaded)
    corvane_add_gtest(${lib}_threaded_tests SOURCES ${threaded} LINK corvane-${lib} ${ARG_LINK} LABELS tsan)
  endif()
endfunction()

# corvane_add_library_bench(<lib> [QT_MAIN] [LINK <libs>...])
# Every .cpp in bench/ forms the one program bench_<lib>.
function(corvane_add_library_bench lib)
  cmake_parse_arguments(ARG "QT_MAIN" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    if(ARG_QT_MAIN)
      corvane_add_bench(bench_${lib} QT_MAIN SOURCES ${sources} LINK corvane-${lib} ${ARG_LINK})
    else()
      corvane_add_bench(bench_${lib} SOURCES ${sources} LINK corvane-${lib} ${ARG_LINK})
    endif()
  endif()
endfunction()

# corvane_add_fuzzer(<name> SOURCES <files>... [LINK <libs>...])
# With CN_BUILD_FUZZ (clang) this is a libFuzzer program fuzz_<name>. Otherwise the same entry point is linked
# with a small replay driver and registered as a test that feeds it every file of fuzz/<name>_corpus and
# fuzz/<name>_crashers, so seeds and every crasher ever found keep running in CI. scripts/fuzz.sh finds the
# targets by this call.
function(corvane_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${name}_corpus)
  set(crashers ${CMAKE_CURRENT_SOURCE_DIR}/${name}_crashers)
  if(CN_BUILD_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LINK})
    corvane_include_from_root(fuzz_${name} PRIVATE)
  elseif(CN_BUILD_TESTS)
    corvane_shared_main(main fuzz-replay)
    add_executable(replay_${name} ${ARG_SOURCES})
    target_link_libraries(replay_${name} PRIVATE ${main} ${ARG_LINK})
    corvane_include_from_root(replay_${name} PRIVATE)
    add_test(NAME fuzz_replay.${name} COMMAND replay_${name} ${corpus} ${crashers})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS fuzz-replay)
  endif()
endfunction()

# corvane_qrc_files(<lines-var> <files-var> <folder>): every file below <folder>, and the <file> lines of a resource
# collection that list each under its path below <folder>.
function(corvane_qrc_files lines_out files_out folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${folder}/*)
  list(SORT files)
  set(lines "")
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${folder} ${f})
    string(APPEND lines "  <file alias=\"${rel}\">${f}</file>\n")
  endforeach()
  set(${lines_out} "${lines}" PARENT_SCOPE)
  set(${files_out} ${files} PARENT_SCOPE)
endfunction()

# corvane_generate_qrc(<out-var> <folder> <prefix>)
# Writes a Qt resource collection listing every file below <folder> under ":/<prefix>/<relative path>", so that
# adding a resource file is enough to ship it. Sets <out-var> to the generated .qrc (compile it with AUTORCC).
function(corvane_generate_qrc out folder prefix)
  corvane_qrc_files(lines files ${folder})
  set(body "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/${prefix}\">\n${lines}</qresource>\n</RCC>\n")
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" stem "${prefix}")
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${stem}.qrc)
  file(CONFIGURE OUTPUT ${qrc} CONTENT "${body}" @ONLY)
  set(${out} ${qrc} PARENT_SCOPE)
endfunction()

# corvane_add_generated_resources(<out-var> NAME <name> PREFIX <prefix> GENERATOR <program> FILES <paths>...
#                                 [ZLIB <paths>...] [FOLDER <folder>] [COMMENT <text>])
# Resources drawn at build time by a program of the project, so that the repository holds their source, not opaque
# pictures: `<program> <output folder>` writes each of FILES (paths below the output folder). A resource collection
# lists them under ":<prefix><path>", the ZLIB ones among them zlib-compressed and the others stored as they are, after
# every file below FOLDER when one is given. rcc compiles it by a command of its own, so that it waits for the drawing;
# <out-var> is the compiled source to add to a target, whose resources load by Q_INIT_RESOURCE(<name>).
function(corvane_add_generated_resources out)
  cmake_parse_arguments(ARG "" "NAME;PREFIX;GENERATOR;FOLDER;COMMENT" "FILES;ZLIB" ${ARGN})
  set(generated_dir ${CMAKE_CURRENT_BINARY_DIR}/generated-resources)
  list(TRANSFORM ARG_FILES PREPEND ${generated_dir}/ OUTPUT_VARIABLE generated_files)
  add_custom_command(OUTPUT ${generated_files}
    COMMAND ${ARG_GENERATOR} ${generated_dir}
    DEPENDS ${ARG_GENERATOR}
    COMMENT "${ARG_COMMENT}"
    VERBATIM)

  set(body "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"${ARG_PREFIX}\">\n")
  set(folder_files "")
  if(ARG_FOLDER)
    corvane_qrc_files(lines folder_files ${ARG_FOLDER})
    string(APPEND body "${lines}")
  endif()
  foreach(rel IN LISTS ARG_FILES)
    if(rel IN_LIST ARG_ZLIB)
      set(compression "compression-algo=\"zlib\" compress=\"9\" threshold=\"0\"")
    else()
      set(compression "compression-algo=\"none\"")
    endif()
    string(APPEND body "  <file alias=\"${rel}\" ${compression}>${generated_dir}/${rel}</file>\n")
  endforeach()
  string(APPEND body "</qresource>\n</RCC>\n")
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.qrc)
  file(CONFIGURE OUTPUT ${qrc} CONTENT "${body}" @ONLY)

  set(rcc ${CMAKE_CURRENT_BINARY_DIR}/qrc_${ARG_NAME}.cpp)
  add_custom_command(OUTPUT ${rcc}
    COMMAND Qt5::rcc --name ${ARG_NAME} --output ${rcc} ${qrc}
    DEPENDS ${qrc} ${folder_files} ${generated_files}
    VERBATIM)
  set_source_files_properties(${rcc} PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
  set(${out} ${rcc} PARENT_SCOPE)
endfunction()
