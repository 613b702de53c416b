# Every folder under src/ is one library: its *.cpp files (tests aside) make the
# library, its *_test.cpp files one GoogleTest executable registered with CTest.
# SUBDIRS names folders of the same library, whose files join it.
#
#   tolva_library(tolva_rope DEPS tolva_base)
#   tolva_library(tolva_text DEPS tolva_base PKG harfbuzz freetype2)
#   tolva_library(tolva_editor SUBDIRS document syntax DEPS tolva_rope)
#
# TEST_COST is the test executable's usual run time in seconds, for the
# longest ones (tolva_test_cost); TEST_SHARDS runs it as that many tests, each
# a share of its cases.
function(tolva_library name)
  cmake_parse_arguments(ARG "" "TEST_COST;TEST_SHARDS" "DEPS;PKG;TEST_DEPS;SUBDIRS;EXCLUDE" ${ARGN})
  set(sources "")
  set(tests "")
  foreach(dir IN ITEMS . ${ARG_SUBDIRS})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    file(GLOB dir_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
    list(APPEND sources ${dir_sources})
    list(APPEND tests ${dir_tests})
  endforeach()
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  foreach(file IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${file}$")
  endforeach()

  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC fmt::fmt ${ARG_DEPS})
  foreach(pkg IN LISTS ARG_PKG)
    pkg_check_modules(PKG_${pkg} REQUIRED IMPORTED_TARGET ${pkg})
    target_link_libraries(${name} PUBLIC PkgConfig::PKG_${pkg})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TOLVA_LIBRARIES ${name})
  if(TOLVA_UNITY_LIBRARIES)
    tolva_batch_later(${name})
  endif()

  if(TOLVA_TESTS AND tests)
    add_executable(${name}_test ${tests})
    tolva_test_executable(${name}_test)
    target_link_libraries(${name}_test PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest_main GTest::gmock)
    if(ARG_TEST_SHARDS)
      # GoogleTest's shards, each a test of its own (`<name>.1` …), so that a
      # suite many times longer than the rest does not end the run alone.
      foreach(shard RANGE 1 ${ARG_TEST_SHARDS})
        math(EXPR index "${shard} - 1")
        add_test(NAME ${name}.${shard} COMMAND ${name}_test)
        set_tests_properties(${name}.${shard} PROPERTIES TIMEOUT 600 ENVIRONMENT
          "GTEST_TOTAL_SHARDS=${ARG_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
        if(ARG_TEST_COST)
          math(EXPR cost "${ARG_TEST_COST} / ${ARG_TEST_SHARDS}")
          tolva_test_cost(${name}.${shard} ${cost})
        endif()
      endforeach()
    else()
      add_test(NAME ${name} COMMAND ${name}_test)
      set_tests_properties(${name} PROPERTIES TIMEOUT 600)
      if(ARG_TEST_COST)
        tolva_test_cost(${name} ${ARG_TEST_COST})
      endif()
    endif()
  endif()
endfunction()

# Tells CTest how long a test usually runs, in seconds of a loaded sanitizer
# build, so that a clean build with no timing data of its own still starts the
# longest tests first and ends with the short ones filling the slots. Worth
# giving only to the tests that run many times longer than most.
#
#   tolva_test_cost(tolva_session_hot_exit 60)
function(tolva_test_cost name seconds)
  set_tests_properties(${name} PROPERTIES COST ${seconds})
endfunction()

# Compiles a test executable's files in batches (TOLVA_UNITY_TESTS): test files
# repeat the same headers and template instances (GoogleTest, fmt, the
# library's headers), which a batch of eight parses and generates once; the
# sanitizer build's CPU time drops by about a third. File-local helpers of test
# files in one folder must therefore have distinct names.
function(tolva_test_executable target)
  if(TOLVA_UNITY_TESTS)
    tolva_batch_later(${target})
  endif()
endfunction()

# Compiles the target's files in batches of eight once its folder's
# CMakeLists.txt has run (it may still add files or set a file's definitions).
# The target's name is taken now: a deferred call reads variables late.
function(tolva_batch_later target)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL tolva_batch_sources [[${target}]])")
endfunction()

# The batches name their files relative to the source tree (CMake's own unity
# files hold absolute paths), so that a batch reads the same in every clone and
# a compiler cache with a base folder serves another clone's build. A file with
# definitions of its own (tolva_test_source_path) or made by the build
# (generated messages, embedded files) stays out of the batches, as does one
# marked SKIP_UNITY_BUILD_INCLUSION. Files keep the
# target's order (each folder's, sorted), as CMake's own batches do.
function(tolva_batch_sources target)
  get_target_property(sources ${target} SOURCES)
  set(alone "")
  set(batched "")
  foreach(file IN LISTS sources)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${file} NORMALIZE in_source)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${file} NORMALIZE in_build)
    get_source_file_property(own ${file} COMPILE_DEFINITIONS)
    get_source_file_property(skip ${file} SKIP_UNITY_BUILD_INCLUSION)
    if(own OR skip OR NOT file MATCHES "\\.cpp$" OR NOT in_source OR in_build)
      list(APPEND alone ${file})
    else()
      list(APPEND batched ${file})
    endif()
  endforeach()
  set(batches "")
  set(text "")
  set(count 0)
  list(LENGTH batched total)
  foreach(file IN LISTS batched)
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR rest "${count} % 8")
    if(rest EQUAL 0 OR count EQUAL total)
      list(LENGTH batches index)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
      list(APPEND batches ${batch})
      set(text "")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${batches} ${alone})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Gives one test file a source folder's path as a macro, relative to the
# folder of the test executable built here (base/build_paths_testing.h's
# besideExecutable finds it at run time): the same in every clone, so a
# compiler cache shared between clones serves the file too.
#
#   tolva_test_source_path(image_test.cpp TOLVA_GFX_TESTDATA ${CMAKE_CURRENT_SOURCE_DIR}/testdata)
function(tolva_test_source_path file macro path)
  file(RELATIVE_PATH relative ${CMAKE_CURRENT_BINARY_DIR} ${path})
  set_source_files_properties(${file} PROPERTIES COMPILE_DEFINITIONS "${macro}=\"${relative}\"")
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt, so a new library needs
# no edit outside its own folder. Targets may name libraries defined later.
function(tolva_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Registers a test that opens real windows under the virtual X server: one
# display test at a time (they share the server's focus and pointer), beside
# the tests that open no window, on SDL's X11 driver. Its time limit is for a
# hang only: the longest takes half a minute on a loaded machine. In the
# sanitizer build the GL driver is kept loaded to the end (tests/support): once
# it is unloaded the leak checker cannot name the caches it leaves, to leave
# them out.
#
#   tolva_display_test(tolva_editor_window tolva_editor_window_test)
function(tolva_display_test name target)
  add_test(NAME ${name} COMMAND ${target})
  set(env SDL_VIDEODRIVER=x11 SDL_NO_SIGNAL_HANDLERS=1)
  if(TOLVA_SANITIZE)
    list(APPEND env "LD_PRELOAD=$<TARGET_FILE:tolva_keep_modules>")
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS display RESOURCE_LOCK tolva_display TIMEOUT 900 ENVIRONMENT "${env}")
endfunction()
