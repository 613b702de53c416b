# Builds files into a library as byte arrays (GCC 12 has no #embed):
#
#   tolva_embed(tolva_app tolva::app::detail enJson ${PROJECT_SOURCE_DIR}/locales/en.json)
#
# defines `std::string_view tolva::app::detail::enJson()` holding the file's
# bytes; the library is rebuilt when the file changes.
set(TOLVA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)

function(tolva_embed target namespace function file)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed/${function}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${out} -DNAMESPACE=${namespace}
            -DFUNCTION=${function} -P ${TOLVA_EMBED_SCRIPT}
    DEPENDS ${file} ${TOLVA_EMBED_SCRIPT}
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
