# Checks the include rules between the editor library's folders:
#   document/ includes nothing else of the editor;
#   syntax/ includes only document/;
#   edit/, find/, view/ and diffview/ reach each other only through headers that the root
#   editor.h includes (the record's vocabulary), except that view/, which turns
#   input into edits, may call the operations of edit/.
# Tests and testing helpers may include what they test. Run as
#   cmake -DEDITOR_DIR=src/editor -P check_layers.cmake
file(READ ${EDITOR_DIR}/editor.h record)
string(REGEX MATCHALL "#include \"editor/[^\"]+\"" vocabulary "${record}")

set(failures "")
foreach(folder document syntax edit find view diffview)
  file(GLOB files ${EDITOR_DIR}/${folder}/*.h ${EDITOR_DIR}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    if(file MATCHES "_test\\.cpp$|_testing\\.h$")
      continue()
    endif()
    file(STRINGS ${file} includes REGEX "^#include \"editor/")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "\"editor/[^\"]+\"" path "${line}")
      string(REGEX MATCH "^\"editor/([a-z_]+)/" _ "${path}")
      set(target "${CMAKE_MATCH_1}")
      if(target STREQUAL "" OR target STREQUAL folder)
        if(target STREQUAL "" AND (folder STREQUAL "document" OR folder STREQUAL "syntax"))
          list(APPEND failures "${file}: ${path} (the root is above ${folder}/)")
        endif()
        continue()
      endif()
      if(folder STREQUAL "document")
        list(APPEND failures "${file}: ${path} (document/ includes nothing else)")
      elseif(folder STREQUAL "syntax" AND NOT target STREQUAL "document")
        list(APPEND failures "${file}: ${path} (syntax/ includes only document/)")
      elseif(folder STREQUAL "view" AND target STREQUAL "edit")
        continue()
      elseif(NOT folder STREQUAL "syntax" AND NOT target STREQUAL "document"
             AND NOT target STREQUAL "syntax")
        list(FIND vocabulary "#include ${path}" known)
        if(known EQUAL -1)
          list(APPEND failures "${file}: ${path} (not part of editor.h)")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Editor include rules broken:\n  ${text}")
endif()
