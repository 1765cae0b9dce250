# Stops the build when a file includes more than its layer may see: headers
# beside it, the headers named in ALLOWED and the C++ standard library (names
# without an extension). SDL, libpng, FreeType, the system's C headers and the
# framework's own headers are all beyond that.
#
#   cmake -DFOLDER=<dir> -DFILES=<a.cpp,b.h> -DALLOWED=<x.h,y.h> [-DSTAMP=<file>] -P check_includes.cmake
#
# Without FILES, every file in FOLDER and its subfolders is read but those
# named in EXCEPT (-DEXCEPT=<main.cpp,...>), so a header that no target lists
# is held to the rule as well.
cmake_minimum_required(VERSION 3.20)

if(DEFINED FILES)
  string(REPLACE "," ";" FILES "${FILES}")
else()
  file(GLOB_RECURSE FILES LIST_DIRECTORIES false RELATIVE ${FOLDER} ${FOLDER}/*)
  string(REPLACE "," ";" EXCEPT "${EXCEPT}")
  if(EXCEPT)
    list(REMOVE_ITEM FILES ${EXCEPT})
  endif()
endif()
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
set(refused "")
foreach(file IN LISTS FILES)
  file(STRINGS ${FOLDER}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)\"")
      if(CMAKE_MATCH_1 IN_LIST ALLOWED OR EXISTS ${FOLDER}/${CMAKE_MATCH_1})
        continue()
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>./]+)>")
      continue()
    endif()
    string(APPEND refused "\n  ${file}: ${line}")
  endforeach()
endforeach()
if(refused)
  list(JOIN ALLOWED ", " allowed)
  message(FATAL_ERROR "beyond what this layer may include (${allowed} and the standard library):${refused}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
