# Refuses an include of a folder of src/ that the including folder may not
# depend on. Run at build time on one folder's files:
#   cmake -DFOLDER=<src/x> -DALLOWED=<a;b;c> -DSTAMP=<file> -P LayerCheck.cmake
# Every `#include "name/..."` whose name is a folder of src/ must be the folder
# itself or one of ALLOWED.
file(GLOB sources "${FOLDER}/*.cpp" "${FOLDER}/*.h")
get_filename_component(self "${FOLDER}" NAME)
get_filename_component(src "${FOLDER}" DIRECTORY)
set(problems "")
foreach(file IN LISTS sources)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*$" "\\1" target "${line}")
    if(target STREQUAL self OR NOT IS_DIRECTORY "${src}/${target}")
      continue()
    endif()
    list(FIND ALLOWED "${target}" at)
    if(at EQUAL -1)
      get_filename_component(name "${file}" NAME)
      string(APPEND problems "  ${self}/${name}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(problems)
  string(REPLACE ";" ", " allowed "${ALLOWED}")
  message(FATAL_ERROR "src/${self} may include only ${allowed}; these include another folder:\n${problems}")
endif()
file(WRITE "${STAMP}" "")
