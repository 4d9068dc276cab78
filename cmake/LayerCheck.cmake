# Refuses an include of a folder of src/ that the including folder may not
# depend on. Run at build time on one folder's files:
#   cmake -DFOLDER=<src/x> -DALLOWED=<a;b;c> -DSTAMP=<file> -P LayerCheck.cmake
# Every #include is looked up as the compiler would find it: "name" next to
# the including file first, then, as <name> is, from src/ (the folder every
# layer puts on the include path). Where that lands in a folder of src/, it
# must be the folder itself or one of ALLOWED; elsewhere in the project
# (tools/, tests/) it is refused. So <archive/archive.h>, "../archive/archive.h"
# and "archive/archive.h" are the same include and pass or fail together.
file(GLOB sources "${FOLDER}/*.cpp" "${FOLDER}/*.h")
get_filename_component(self "${FOLDER}" NAME)
get_filename_component(src "${FOLDER}" DIRECTORY)
get_filename_component(project "${src}" DIRECTORY)
set(problems "")
foreach(file IN LISTS sources)
  get_filename_component(here "${file}" DIRECTORY)
  get_filename_component(name "${file}" NAME)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*$" "\\1" quote "${line}")
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*$" "\\2" path "${line}")
    string(REPLACE "\\" "/" path "${path}")
    # Where the compiler takes it from.
    set(found "")
    if(quote STREQUAL "\"")
      get_filename_component(nextTo "${path}" ABSOLUTE BASE_DIR "${here}")
      if(EXISTS "${nextTo}")
        set(found "${nextTo}")
      endif()
    endif()
    if(NOT found)
      get_filename_component(found "${path}" ABSOLUTE BASE_DIR "${src}")
    endif()
    # What it is: a file of this folder, of another folder of src/, or of
    # another part of the project; system and Qt headers are none of these.
    set(target "")
    string(FIND "${found}/" "${project}/" inProject)
    if(NOT inProject EQUAL 0)
      continue()
    endif()
    file(RELATIVE_PATH inSrc "${src}" "${found}")
    if(inSrc MATCHES "^\\.\\./")
      # Outside src/: refused if it is there (a header of tools/ or tests/).
      if(EXISTS "${found}")
        set(target "${inSrc}")
      else()
        continue()
      endif()
    elseif(inSrc MATCHES "^([^/]+)/")
      set(target "${CMAKE_MATCH_1}")
      if(target STREQUAL self OR NOT IS_DIRECTORY "${src}/${target}")
        continue()
      endif()
    else()
      continue()
    endif()
    list(FIND ALLOWED "${target}" at)
    if(at EQUAL -1)
      string(STRIP "${line}" shown)
      string(APPEND problems "  ${self}/${name}: ${shown}\n")
    endif()
  endforeach()
endforeach()
if(problems)
  string(REPLACE ";" ", " allowed "${ALLOWED}")
  message(FATAL_ERROR "src/${self} may include only ${allowed}; these include another folder:\n${problems}")
endif()
file(WRITE "${STAMP}" "")
