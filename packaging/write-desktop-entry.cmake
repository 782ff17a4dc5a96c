# Writes the menu entry for the prefix being installed to. Runs at install
# time; TAVUNO_DESKTOP_TEMPLATE and TAVUNO_DESKTOP_ENTRY are set just before.
set(launcher "${CMAKE_INSTALL_PREFIX}/bin/tavuno")
# A home folder may hold spaces: Exec then quotes the path, escaping the four
# characters that the desktop entry format reserves inside quotes.
if(launcher MATCHES "^[A-Za-z0-9/._+-]+$")
  set(TAVUNO_EXEC "${launcher}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${launcher}")
  # The value itself is a string in which a backslash is written twice.
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(TAVUNO_EXEC "\"${quoted}\"")
endif()
configure_file("${TAVUNO_DESKTOP_TEMPLATE}" "${TAVUNO_DESKTOP_ENTRY}" @ONLY)
