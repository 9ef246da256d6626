# Reads update/update-files.txt, the one list of the files the update run touches.
# Sets RQX_UPDATE_FILES to the entries' names in order, and for each entry NAME
# RQX_UPDATE_FILE_<NAME> (the file's name) and RQX_UPDATE_RESOURCE_<NAME> (the
# resource that carries it, empty for a file that is only deleted).
# RQX_CARRIED_FILES names the entries that have a resource.
set(RQX_UPDATE_FILES_LIST ${CMAKE_CURRENT_LIST_DIR}/../update/update-files.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RQX_UPDATE_FILES_LIST})
file(STRINGS ${RQX_UPDATE_FILES_LIST} rqx_lines ENCODING UTF-8)
set(RQX_UPDATE_FILES)
set(RQX_CARRIED_FILES)
foreach(line IN LISTS rqx_lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  # A file name goes into C++ strings, resource scripts and shell words as it is.
  if(NOT line MATCHES "^([A-Za-z][A-Za-z0-9]*)[ \t]+(-|[A-Za-z][A-Za-z0-9_]*)[ \t]+([^ \t\"\\\\/:*?<>|]+)[ \t]*$")
    message(FATAL_ERROR "update/update-files.txt: not NAME RESOURCE FILE: ${line}")
  endif()
  set(name ${CMAKE_MATCH_1})
  if(name IN_LIST RQX_UPDATE_FILES)
    message(FATAL_ERROR "update/update-files.txt: ${name} is named twice")
  endif()
  list(APPEND RQX_UPDATE_FILES ${name})
  set(RQX_UPDATE_FILE_${name} ${CMAKE_MATCH_3})
  if(CMAKE_MATCH_2 STREQUAL "-")
    set(RQX_UPDATE_RESOURCE_${name} "")
  else()
    set(RQX_UPDATE_RESOURCE_${name} ${CMAKE_MATCH_2})
    list(APPEND RQX_CARRIED_FILES ${name})
  endif()
endforeach()
