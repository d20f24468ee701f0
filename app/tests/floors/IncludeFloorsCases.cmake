# Run by CTest as app_include_floors.cases (cmake -DWORK_DIR=<scratch folder> -P IncludeFloorsCases.cmake): the floor
# check of IncludeFloors.cmake run on small trees, each a program's app/ with one kind of include, so that a check that
# lets a fault through, or stops a sound tree, fails here.
cmake_minimum_required(VERSION 3.25)

set(check ${CMAKE_CURRENT_LIST_DIR}/IncludeFloors.cmake)
# A sound tree: every floor's file includes one below it, and the application object its own upward includes.
set(sound_tree
  "main.cpp|#include \"app/Window/LumoraWindow.h\""
  "Application/LumoraApplication.cpp|#include \"app/Controller/MainController.h\"\n#include \"app/Window/LumoraWindow.h\""
  "Application/MainWindowAccess.cpp|#include \"app/Window/LumoraWindow.h\""
  "SonarLog/SonarEntries.h|#include \"talvex/TalvexImage.h\""
  "Settings/SettingsFile.cpp|#  include \"app/Application/LumoraApplication.h\""
  "Export/LogFileVideoExport.cpp|#include \"app/SonarLog/SonarEntries.h\"\n#include \"app/Settings/SettingsFile.h\""
  "Toolbars/ToolbarBase/ToolbarBase.h|#include \"app/Application/Mode.h\""
  "Toolbars/Playback/PlaybackToolbar.cpp|#include \"app/Toolbars/ToolbarBase/ToolbarBase.h\"\n#include \"app/Toolbars/Playback/ScrubSlider.h\""
  "Toolbars/Playback/ScrubControl.ui|<header>app/Toolbars/Playback/ScrubSlider.h</header>"
  "Controller/Exports.cpp|#include \"app/Export/LogFileVideoExport.h\""
  "Window/LumoraWindow.ui|<header>app/Toolbars/Playback/PlaybackToolbar.h</header>"
  "tests/WindowTest.cpp|#include \"app/Window/LumoraWindow.h\""
  "testing/AppTestSupport.h|#include \"app/Window/LumoraWindow.h\"")

# name | file added to the sound tree | text of it | what the check's failure names ("" for a pass)
set(cases
  "sound tree||| "
  "upward to the window|Settings/SettingsControls.cpp|#include \"app/Window/LumoraWindow.h\"|Settings (floor 1) includes Window (floor 4)"
  "along the same floor|Export/ExportModal.cpp|#include \"app/Overlays/AdditionalDisplays.h\"|Export (floor 2) includes Overlays (floor 2)"
  "between sibling toolbars|Toolbars/Capture/CaptureToolbar.cpp|#include \"app/Toolbars/Playback/BookmarkDialog.h\"|Toolbars/Capture (floor 3) includes Toolbars/Playback (floor 3)"
  "upward from a form|Overlays/ZoomDisplayContainer.ui|<header>app/Toolbars/DisplayControl/Zoom.h</header>|Overlays (floor 2) includes Toolbars/DisplayControl (floor 3)"
  "the application object's upward include from another of its files|Application/Notices.cpp|#include \"app/Window/LumoraWindow.h\"|Application (floor 0) includes Window (floor 4)"
  "a folder without a floor|Helpers/Thing.h|#include \"app/Application/Mode.h\"|lies in no floor: give its folder a floor"
  "a loose file at the root|Mode.h|#include <cstdint>|lies loose at the root of app/"
  "into the test support|Controller/Recording.cpp|#include \"app/testing/AppTestSupport.h\"|testing/ is no part of the program"
  "the controller reaching the window|Controller/Recording.cpp|#include \"app/Application/MainWindowAccess.h\"|Controller is handed what it uses of the main window")

set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 added)
  list(GET fields 2 text)
  list(GET fields 3 expected)
  string(STRIP "${expected}" expected)
  math(EXPR index "${index} + 1")
  set(tree ${WORK_DIR}/case-${index}/app)
  file(REMOVE_RECURSE ${WORK_DIR}/case-${index})
  foreach(entry IN LISTS sound_tree)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 path)
    list(GET parts 1 content)
    file(WRITE ${tree}/${path} "${content}\n")
  endforeach()
  if(added)
    string(REPLACE "\\n" "\n" text "${text}")
    file(WRITE ${tree}/${added} "${text}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DAPP_DIR=${tree} -P ${check} RESULT_VARIABLE status
    OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      string(APPEND failures "${name}: stopped a sound tree:\n${output}\n")
    endif()
  elseif(status EQUAL 0)
    string(APPEND failures "${name}: passed\n")
  else()
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
      string(APPEND failures "${name}: failed without naming \"${expected}\":\n${output}\n")
    endif()
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "The floor check went wrong:\n${failures}")
endif()
message(STATUS "${index} cases of the floor check as expected")
