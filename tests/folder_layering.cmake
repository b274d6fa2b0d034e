# The core's folders include one another in one direction only: the run uses the
# windows, the folder chooser, the file name record and the settings; none of those
# uses the run, and the settings use none of them. A file that breaks this fails here.
#   cmake -DSOURCE_DIR=<src> -P folder_layering.cmake
set(forbidden
  "windows:run/"
  "folder:run/|windows/"
  "filename:run/|windows/|folder/"
  "settings:run/|windows/|folder/|filename/")
set(broken "")
foreach(rule IN LISTS forbidden)
  string(REPLACE ":" ";" fields "${rule}")
  string(REPLACE "|" ";" fields "${fields}")
  list(GET fields 0 folder)
  list(SUBLIST fields 1 -1 prefixes)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      foreach(prefix IN LISTS prefixes)
        if(line MATCHES "^#include \"${prefix}")
          list(APPEND broken "${source}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "includes against the folders' order:\n  ${text}")
endif()
