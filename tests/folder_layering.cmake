# Every folder of the sources includes in one direction only. The core: the run uses
# the windows, the folder chooser, the file name record and the settings; none of those
# uses the run, and the settings use none of them; and none of the core knows a
# backend, only the seam (platform/*.h). A backend includes the seam and the platform/
# helpers, never the core nor another backend. The program's entry points (program/)
# are the one place where the run and a backend meet. A file that breaks this fails
# here, and so does a file in a folder that has no rule. The core and the seam's own files
# include, in angle brackets, only the C++ standard library: an OS header there
# (<unistd.h>, <windows.h>) would be an OS call the seam does not see.
#   cmake -DSOURCE_DIR=<src> -P folder_layering.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(core "run/|windows/|folder/|filename/|settings/")
set(backends "platform/fake/|platform/linux/|platform/win32/")
# The folders held to the standard library (as rule_holds reads a folder).
set(portable_folders run windows folder filename settings "platform/*")
# The C++20 standard library's headers, the C ones in their <cname> form.
set(standard_headers
  algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex
  concepts condition_variable coroutine deque exception execution expected filesystem
  format forward_list fstream functional future initializer_list iomanip ios iosfwd
  iostream istream iterator latch limits list locale map memory memory_resource mutex new
  numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
  semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
  streambuf string string_view syncstream system_error thread tuple type_traits typeindex
  typeinfo unordered_map unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal
  cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)
# <folder>:<prefixes its files must not include>. A rule holds for the folder and every
# folder below it; "<folder>/*" holds for the folder's own files only.
set(rules
  "run:program/|${backends}"
  "windows:run/|program/|${backends}"
  "folder:run/|windows/|program/|${backends}"
  "filename:run/|windows/|folder/|program/|${backends}"
  "settings:run/|windows/|folder/|filename/|program/|${backends}"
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
  file(STRINGS "${SOURCE_DIR}/${source}" system_includes REGEX "^#[ \t]*include[ \t]*<")
  foreach(folder IN LISTS portable_folders)
    rule_holds("${folder}" "${source}" portable)
    if(NOT portable)
      continue()
    endif()
    foreach(line IN LISTS system_includes)
      string(REGEX REPLACE "^#[ \t]*include[ \t]*<([^>]*)>.*" "\\1" header "${line}")
      if(NOT header IN_LIST standard_headers)
        list(APPEND broken "${source}: ${line} (not the C++ standard library)")
      endif()
    endforeach()
  endforeach()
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
