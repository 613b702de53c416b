# Checks that a library keeps no process-wide value of its own beyond an
# allow-list (test tolva_app_statics): every object the library's symbol table
# places in a writable section (.bss, .data, .tbss, .tdata and their
# subsections, .data.rel.ro aside) whose name is in NAMESPACE must be named in
# the list. Function-local statics and namespace-scope variables both show
# there; vtables, type information and guard variables are left out. Names
# are compared with their argument lists emptied ("f()::x" for
# "f(std::string_view)::x"), "(anonymous namespace)" written "{anon}" and
# "[abi:cxx11]" dropped. Run as
#   cmake -DOBJDUMP=objdump -DLIBRARY=libtolva_app.a -DNAMESPACE=tolva::app
#         -DALLOWED=src/app/statics.cmake -P check_statics.cmake
# where ALLOWED sets `allowed_statics`, the list of names.
cmake_policy(SET CMP0057 NEW)
include(${ALLOWED})
execute_process(COMMAND ${OBJDUMP} -t -C ${LIBRARY}
                OUTPUT_VARIABLE table RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -t ${LIBRARY} failed: ${error}")
endif()
# Brackets and semicolons would split or join list elements.
string(REPLACE "[abi:cxx11]" "" table "${table}")
string(REPLACE "[" "<" table "${table}")
string(REPLACE "]" ">" table "${table}")
string(REPLACE ";" "," table "${table}")
string(REPLACE "(anonymous namespace)" "{anon}" table "${table}")
string(REGEX MATCHALL "[^\n]+" lines "${table}")

set(found "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9a-f]+ [^\t]* O (\\.[^ \t]+)[ \t]+[0-9a-f]+[ \t]+(.*)$")
    continue()
  endif()
  set(section "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  if(NOT section MATCHES "^\\.(bss|data|tbss|tdata)" OR section MATCHES "^\\.data\\.rel\\.ro")
    continue()
  endif()
  if(NOT name MATCHES "^${NAMESPACE}::")
    continue()
  endif()
  # Argument lists, innermost first, until none is left.
  set(before "")
  while(NOT before STREQUAL name)
    set(before "${name}")
    string(REGEX REPLACE "\\([^()]*\\)" "<>" name "${name}")
  endwhile()
  string(REPLACE "<>" "()" name "${name}")
  list(APPEND found "${name}")
endforeach()
list(REMOVE_DUPLICATES found)

set(unknown "")
foreach(name IN LISTS found)
  if(NOT name IN_LIST allowed_statics)
    list(APPEND unknown "${name}")
  endif()
endforeach()
if(unknown)
  list(JOIN unknown "\n  " text)
  message(FATAL_ERROR "Process-wide values not in ${ALLOWED}:\n  ${text}\n"
          "Move each into the record whose lifetime it shares; list only test knobs and "
          "values constant once made.")
endif()
list(LENGTH found count)
message(STATUS "${count} process-wide values, every one listed")
