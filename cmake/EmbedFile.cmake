# tavuno_embed_file(<input> <output.cpp> <symbol>) writes a source file that
# defines `std::string_view <symbol>()` returning the bytes of <input>.
function(tavuno_embed_file input output symbol)
  file(READ ${input} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  file(WRITE ${output}.tmp
    "#include <string_view>\nnamespace tavuno {\nnamespace {\nconst char kBytes[] = {${bytes}};\n}\n"
    "std::string_view ${symbol}() { return {kBytes, sizeof kBytes}; }\n}  // namespace tavuno\n")
  configure_file(${output}.tmp ${output} COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
endfunction()
