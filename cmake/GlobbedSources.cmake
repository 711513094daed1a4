# Sources are globbed per folder. A header added after the first configure is older than the target's moc
# timestamp, so ninja would not run moc over it; when the set of files changes, drop the timestamp so it does.
function(qb_track_globbed_sources target)
  string(REPLACE ";" "\n" listing "${ARGN}\n")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL listing)
    file(WRITE ${list_file} "${listing}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
