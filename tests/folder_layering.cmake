# Every folder of the sources includes in one direction only. The core: the run uses
# the windows, the folder chooser, the file name record and the settings; none of those
# uses the run, and the settings use none of them; and none of the core knows a
# backend, only the seam (platform/*.h). A backend includes the seam and the platform/
# helpers, never the core nor another backend. The program's entry points (program/)
# are the one place where the run and a backend meet. A file that breaks this fails
# here, and so does a file in a folder that has no rule.
#   cmake -DSOURCE_DIR=<src> -P folder_layering.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(core "run/|windows/|folder/|filename/|settings/")
set(backends "platform/fake/|platform/linux/|platform/win32/")
# <folder>:<prefixes its files must not include>. A rule holds for the folder and every
# folder below it; "<folder>/*" holds for the folder's own files only.
set(rules
  "run:program/|${backends}"
  "windows:run/|program/|${backends}"
  "folder:run/|windows/|program/|${backends}"
  "filename:run/|windows/|folder/|program/|${backends}"
  "settings:${core}|program/|${backends}"
  "platform/*:${core}|program/|${backends}"
  "platform:${core}|program/"
  "platform/fake:platform/linux/|platform/win32/"
  "platform/linux:platform/fake/|platform/win32/"
  "platform/win32:platform/fake/|platform/linux/"
  "program:platform/fake/")

# Whether the rule's folder holds the file (a path relative to SOURCE_DIR).
function(rule_holds folder file result)
  get_filename_component(file_folder "${file}" DIRECTORY)
  if(folder MATCHES "/\\*$")
    string(REGEX REPLACE "/\\*$" "" own "${folder}")
    string(COMPARE EQUAL "${file_folder}" "${own}" holds)
  elseif(file_folder STREQUAL folder OR file_folder MATCHES "^${folder}/")
    set(holds TRUE)
  else()
    set(holds FALSE)
  endif()
  set(${result} ${holds} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(broken "")
set(used_rules "")
foreach(source IN LISTS sources)
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^#include \"")
  set(covered FALSE)
  foreach(rule IN LISTS rules)
    string(REPLACE ":" ";" fields "${rule}")
    string(REPLACE "|" ";" fields "${fields}")
    list(GET fields 0 folder)
    list(SUBLIST fields 1 -1 prefixes)
    rule_holds("${folder}" "${source}" holds)
    if(NOT holds)
      continue()
    endif()
    set(covered TRUE)
    list(APPEND used_rules "${folder}")
    foreach(line IN LISTS includes)
      foreach(prefix IN LISTS prefixes)
        if(line MATCHES "^#include \"${prefix}")
          list(APPEND broken "${source}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(NOT covered)
    list(APPEND broken "${source}: its folder has no rule here")
  endif()
endforeach()
# A rule for a folder that is gone would stand for nothing.
foreach(rule IN LISTS rules)
  string(REGEX REPLACE ":.*" "" folder "${rule}")
  if(NOT folder IN_LIST used_rules)
    list(APPEND broken "${folder}: a rule for a folder without sources")
  endif()
endforeach()
if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "includes against the folders' order:\n  ${text}")
endif()
