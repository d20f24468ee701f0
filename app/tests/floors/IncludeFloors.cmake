# Run by CTest as app_include_floors (cmake -DAPP_DIR=<the app folder> -P IncludeFloors.cmake): the folders of app/
# are floors, and a file includes only its own folder and the folders on floors below it, never one on its own floor
# or above. A library per folder would have this from the linker; in the one static library this check holds it. The
# #include lines of every .h and .cpp are read, and the <header> of every .ui, which becomes an include.
#
# Floor  Folders                     What they are
#   0    Application  SonarLog       the application object with its units, theme and notices, the one way to the
#                                    main window (MainWindowAccess), the mode; the sonar-log records and rules and the
#                                    types the controller's signals carry
#   1    Settings  LegacyLog         the settings files and panels; the older log format
#   2    Export  Overlays            the exports and their dialogs; the overlay displays on the fan display;
#        Toolbars/ToolbarBase        what every toolbar shares (the base, the slider pop-out, the bookmark dialog)
#   3    Controller                  the controller and its collaborators
#        Toolbars/Capture  Toolbars/DisplayControl  Toolbars/MainToolbar  Toolbars/Playback  Toolbars/SonarControl
#   4    Window                      the main window, which connects everything
#   5    main.cpp                    the only file at the root of app/
# tests/, testing/, bench/, fuzz/ and generators/ stand beside the floors: they may include anything, and nothing on a
# floor includes them.
#
# The only includes upward are the application object's own: it owns the controller and knows the main window.
# MainWindowAccess reaches the window from below at run time, so the controller does without it: the application
# object hands it what it uses of the window, and the floors hold at run time as they do for includes.
cmake_minimum_required(VERSION 3.25)

set(floors
  "0 Application SonarLog"
  "1 Settings LegacyLog"
  "2 Export Overlays Toolbars/ToolbarBase"
  "3 Controller Toolbars/Capture Toolbars/DisplayControl Toolbars/MainToolbar Toolbars/Playback Toolbars/SonarControl"
  "4 Window"
  "5 main.cpp")
set(beside tests testing bench fuzz generators resources)
set(allowed_upward
  "Application/LumoraApplication.cpp -> app/Controller/MainController.h"
  "Application/LumoraApplication.cpp -> app/Window/LumoraWindow.h"
  "Application/MainWindowAccess.cpp -> app/Window/LumoraWindow.h")
# Folder -> included file, for includes that the floors allow but the folder must not make.
set(forbidden
  "Controller -> app/Application/MainWindowAccess.h")

if(NOT IS_DIRECTORY "${APP_DIR}")
  message(FATAL_ERROR "APP_DIR is no folder: '${APP_DIR}'")
endif()

foreach(floor IN LISTS floors)
  string(REPLACE " " ";" words "${floor}")
  list(POP_FRONT words level)
  foreach(folder IN LISTS words)
    set("floor_of_${folder}" ${level})
  endforeach()
endforeach()

# The floor unit of a path below app/ ("Toolbars/Playback/PlaybackToolbar.h" is in Toolbars/Playback) into the
# variable named by out: a listed folder, "beside:<folder>", "loose:<file>" at the root, or "unknown:<folder>".
function(unit_of path out)
  string(REPLACE "/" ";" parts "${path}")
  list(GET parts 0 first)
  list(LENGTH parts count)
  if(first IN_LIST beside)
    set(${out} "beside:${first}" PARENT_SCOPE)
  elseif(DEFINED "floor_of_${first}")
    set(${out} "${first}" PARENT_SCOPE)
  elseif(count EQUAL 1)
    set(${out} "loose:${path}" PARENT_SCOPE)
  elseif(count GREATER 2)
    list(GET parts 1 second)
    if(DEFINED "floor_of_${first}/${second}")
      set(${out} "${first}/${second}" PARENT_SCOPE)
    else()
      set(${out} "unknown:${first}/${second}" PARENT_SCOPE)
    endif()
  else()
    set(${out} "unknown:${first}" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE "${APP_DIR}" LIST_DIRECTORIES false "${APP_DIR}/*.h" "${APP_DIR}/*.cpp"
     "${APP_DIR}/*.ui")
list(SORT files)
set(faults "")
set(read 0)
foreach(file IN LISTS files)
  unit_of("${file}" unit)
  if(unit MATCHES "^beside:")
    continue()
  endif()
  if(unit MATCHES "^loose:")
    string(APPEND faults "  ${file}\n      lies loose at the root of app/, where only main.cpp lies: give it a folder\n")
    continue()
  endif()
  if(unit MATCHES "^unknown:")
    string(APPEND faults "  ${file}\n      lies in no floor: give its folder a floor in this file\n")
    continue()
  endif()
  math(EXPR read "${read} + 1")
  set(level ${floor_of_${unit}})
  file(STRINGS "${APP_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"app/|<header>app/")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "(\"|<header>)app/([^\"<]+)")
      continue()
    endif()
    set(included "${CMAKE_MATCH_2}")
    unit_of("${included}" target)
    if(target STREQUAL unit)
      continue()
    endif()
    if("${file} -> app/${included}" IN_LIST allowed_upward)
      continue()
    endif()
    if("${unit} -> app/${included}" IN_LIST forbidden)
      string(APPEND faults "  ${file} -> app/${included}\n"
        "      ${unit} is handed what it uses of the main window and does not reach it through this\n")
      continue()
    endif()
    if(target MATCHES "^beside:(.*)")
      string(APPEND faults "  ${file} -> app/${included}\n      ${CMAKE_MATCH_1}/ is no part of the program\n")
    elseif(target MATCHES "^(unknown|loose):")
      string(APPEND faults "  ${file} -> app/${included}\n      the included file lies in no floor\n")
    elseif(NOT floor_of_${target} LESS level)
      string(APPEND faults "  ${file} -> app/${included}\n"
        "      ${unit} (floor ${level}) includes ${target} (floor ${floor_of_${target}}), which is not below it\n")
    endif()
  endforeach()
endforeach()

if(read EQUAL 0)
  message(FATAL_ERROR "no file of the program found below ${APP_DIR}")
endif()
if(faults)
  message(FATAL_ERROR "Includes that break the floors of app/:\n${faults}")
endif()
message(STATUS "${read} files of app/ include only their own folder and the floors below it")
