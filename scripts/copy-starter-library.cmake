# Copies every file of SOURCE into DEST unless DEST already has a file of that name.
file(MAKE_DIRECTORY "${DEST}")
file(GLOB starters LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(name IN LISTS starters)
  if(NOT EXISTS "${DEST}/${name}" AND NOT IS_SYMLINK "${DEST}/${name}")
    file(COPY "${SOURCE}/${name}" DESTINATION "${DEST}")
  endif()
endforeach()
