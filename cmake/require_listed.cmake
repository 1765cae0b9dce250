# require_listed(<target>...): stops the configuration when a .cpp file in the
# current folder (or a subfolder named in FOLDERS) is in none of the targets'
# source lists. The lists are written out so the build files show the layout;
# a file left out of them would quietly leave the build, its tests with it.
function(require_listed)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "FOLDERS")
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder IN LISTS arg_FOLDERS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB unlisted CONFIGURE_DEPENDS ${patterns})
  foreach(target IN LISTS arg_UNPARSED_ARGUMENTS)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${folder})
      list(REMOVE_ITEM unlisted ${source})
    endforeach()
  endforeach()
  if(unlisted)
    list(JOIN unlisted "\n  " unlisted)
    message(FATAL_ERROR "in no target of ${CMAKE_CURRENT_LIST_FILE}:\n  ${unlisted}")
  endif()
endfunction()
