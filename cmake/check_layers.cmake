# Checks the include rules between the editor library's folders against the
# table below. A file may include from its own folder and from the folders its
# row names; "." is the library's root (editor.h, state.h ...), "vocabulary"
# the headers the root editor.h includes (the record's vocabulary), which open
# a folder to the other top folders but never one of view/'s groups to another.
# The root includes anything; any other folder with sources needs a row. Tests,
# testing helpers and the test folders (*_tests/) may include what they test. Run as
#   cmake -DEDITOR_DIR=src/editor -P check_layers.cmake
set(rules
  "document:"
  "syntax: document"
  "edit: . document syntax vocabulary"
  "find: . document syntax vocabulary"
  "diffview: . document syntax vocabulary"
  # view/ turns input into edits, so each of its folders may call the
  # operations of edit/. Its groups, lowest first; the root is the element,
  # which puts them together.
  "view/decorations: . document syntax edit vocabulary"
  "view/measure: . document syntax edit vocabulary view/decorations"
  "view/blocks: . document syntax edit vocabulary view view/decorations view/measure"
  "view/input: . document syntax edit vocabulary view/blocks view/measure"
  "view/overlays: . document syntax edit vocabulary"
  "view/paint: . document syntax edit vocabulary view/decorations view/measure view/blocks view/input view/overlays"
  "view: . document syntax edit vocabulary view/decorations view/measure view/blocks view/input view/overlays view/paint"
)

cmake_path(ABSOLUTE_PATH EDITOR_DIR NORMALIZE)
file(READ ${EDITOR_DIR}/editor.h record)
string(REGEX MATCHALL "#include \"editor/[^\"]+\"" vocabulary "${record}")

# The top folder of a folder: view for view/paint, . for the root.
function(top_of folder out)
  string(REGEX REPLACE "/.*" "" top "${folder}")
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

set(failures "")
set(folders "")
foreach(rule IN LISTS rules)
  string(REGEX MATCH "^([^:]+): *(.*)$" _ "${rule}")
  set(folder "${CMAKE_MATCH_1}")
  list(APPEND folders "${folder}")
  set(named_text "${CMAKE_MATCH_2}")
  if(named_text STREQUAL "")
    set(named_text "nothing else")
  endif()
  string(REPLACE " " ";" allowed "${CMAKE_MATCH_2}")
  top_of(${folder} folder_top)
  file(GLOB files ${EDITOR_DIR}/${folder}/*.h ${EDITOR_DIR}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    if(file MATCHES "_test\\.cpp$|_testing\\.h$")
      continue()
    endif()
    file(STRINGS ${file} includes REGEX "^#include \"editor/")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "\"editor/[^\"]+\"" path "${line}")
      string(REGEX MATCH "^\"editor/(.+)/[^/]+\"$" _ "${path}")
      set(target "${CMAKE_MATCH_1}")
      if(target STREQUAL "")
        set(target ".")
      endif()
      if(target STREQUAL folder)
        continue()
      endif()
      list(FIND allowed "${target}" named)
      if(NOT named EQUAL -1)
        continue()
      endif()
      top_of(${target} target_top)
      list(FIND allowed vocabulary open)
      list(FIND vocabulary "#include ${path}" known)
      if(NOT open EQUAL -1 AND NOT known EQUAL -1 AND NOT target_top STREQUAL folder_top)
        continue()
      endif()
      list(APPEND failures "${file}: ${path} (${folder}/ includes ${named_text})")
    endforeach()
  endforeach()
endforeach()

file(GLOB_RECURSE sources RELATIVE ${EDITOR_DIR} ${EDITOR_DIR}/*.h ${EDITOR_DIR}/*.cpp)
foreach(file IN LISTS sources)
  cmake_path(GET file PARENT_PATH folder)
  if(folder STREQUAL "" OR folder MATCHES "_tests$" OR file MATCHES "_test\\.cpp$|_testing\\.h$")
    continue()
  endif()
  list(FIND folders "${folder}" known)
  if(known EQUAL -1)
    list(APPEND failures "${folder}/: no row in the rule table")
  endif()
endforeach()
list(REMOVE_DUPLICATES failures)

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Editor include rules broken:\n  ${text}")
endif()
