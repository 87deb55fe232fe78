# One static library per area of src/. Sources are picked up by glob so that
# adding a file to an area needs no edit of its CMakeLists.
function(vozo_area name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(vozo_${name} STATIC ${sources})
    target_include_directories(vozo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vozo_${name} PUBLIC ${ARG_DEPS} Threads::Threads PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(vozo_${name} INTERFACE)
    target_include_directories(vozo_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vozo_${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(vozo::${name} ALIAS vozo_${name})
endfunction()

# Definitions that hold absolute paths, given only to the files of `target`
# that name them: on every file they would make two clones' compiles differ
# and miss the compiler cache. A file that starts naming one needs cmake to
# run again (a clean `./test.sh` always does).
function(vozo_path_definitions target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(src ${sources})
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${dir}/${src}")
    endif()
    if(NOT src MATCHES "\\.(cpp|h)$" OR NOT EXISTS "${src}")
      continue()
    endif()
    file(READ "${src}" text)
    foreach(def ${ARGN})
      string(REGEX MATCH "^[A-Z_]+" name "${def}")
      string(REGEX MATCH "[^A-Z_]${name}[^A-Z_]" named "${text}")
      if(named)
        set_property(SOURCE "${src}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS "${def}")
      endif()
    endforeach()
  endforeach()
endfunction()

set(VOZO_TEST_PCH <gtest/gtest.h> <gmock/gmock.h> <chrono> <filesystem> <functional> <map> <memory>
    <mutex> <optional> <string> <thread> <vector>)

# One test program per area, labelled with the area so `ctest -L area` runs it.
function(vozo_tests area)
  cmake_parse_arguments(ARG "ALONE" "" "DEPS;PCH" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${area} ${sources})
  target_link_libraries(test_${area} PRIVATE vozo::${area} vozo_testkit ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  vozo_path_definitions(test_${area} VOZO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # GoogleTest's headers are most of what a small test file parses; tests
  # are checked, not timed, so they compile without costly optimisation
  # (the code under test keeps its own).
  target_precompile_headers(test_${area} PRIVATE ${VOZO_TEST_PCH} ${ARG_PCH})
  target_compile_options(test_${area} PRIVATE -O1)
  # After the area's own definitions, which decide the units.
  if(NOT ARG_ALONE)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL vozo_test_units test_${area})")
  endif()
  gtest_discover_tests(test_${area}
    PROPERTIES LABELS ${area}
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST)
endfunction()

# A test program's files compiled several to a unit: each parses the same
# project and Qt headers, which cost most of its time, and a program of a
# hundred files paid for them a hundred times. Test files keep their helpers
# file-local, often under the same names (song(), find(), struct Case), so a
# unit takes only files whose names at namespace level differ: two helpers
# of one name never meet, and no call can pick another file's overload.
# Files with definitions of their own (the absolute paths above) share units
# only with each other, so the rest compile the same in every checkout and
# hit the compiler cache; a file whose meta-object code is included in it
# stays alone, as moc wants it. The units include their files by paths
# relative to the build folder, for the same reason.
set(VOZO_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled together as one unit (1: each alone)")

# The names `src` declares at namespace level, as the house style writes
# them: from column 0, a type's name or the name before the first
# parenthesis, brace, bracket or "=". Macros (all capitals: TEST, MATCHER)
# declare nothing of the file's own.
function(vozo_file_local_names src out)
  # Brackets and semicolons would split or join CMake's list items: they
  # become the braces and "=" that end a name just as well.
  file(READ "${src}" text)
  string(REPLACE ";" "=" text "${text}")
  string(REPLACE "[" "{" text "${text}")
  string(REPLACE "]" "}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(names "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[A-Za-z_]" OR line MATCHES "^(namespace|using namespace|return|template|extern \"C\")( |$)")
      continue()
    endif()
    if(line MATCHES "^(struct|class|enum class|enum|union|using|namespace) +([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "^([^=({]*[^A-Za-z0-9_=({])?([A-Za-z_][A-Za-z0-9_]*) *[=({]")
      set(name "${CMAKE_MATCH_2}")
      if(NOT name MATCHES "^[A-Z0-9_]+$")
        list(APPEND names ${name})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(vozo_test_units target)
  if(VOZO_TEST_UNITY_BATCH LESS 2)
    return()
  endif()
  get_target_property(all ${target} SOURCES)
  get_target_property(src_dir ${target} SOURCE_DIR)
  get_target_property(bin_dir ${target} BINARY_DIR)
  set(dir ${bin_dir}/${target}_units)
  set(plain "")
  set(defined "")
  foreach(src ${all})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${src_dir}/${src}")
    endif()
    file(STRINGS "${src}" moc REGEX "^#include \"[^\"]*\\.moc\"")
    if(moc)
      continue()
    endif()
    get_source_file_property(defs "${src}" TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    if(defs)
      list(APPEND defined "${src}")
    else()
      list(APPEND plain "${src}")
    endif()
  endforeach()
  # Each file goes to the first open unit that declares none of its names.
  set(k 0)
  foreach(kind plain defined)
    set(first ${k})
    foreach(src ${${kind}})
      vozo_file_local_names("${src}" names)
      set(unit ${first})
      while(unit LESS k)
        list(LENGTH files_${unit} size)
        if(size LESS VOZO_TEST_UNITY_BATCH)
          set(clash OFF)
          foreach(name ${names})
            if(name IN_LIST names_${unit})
              set(clash ON)
              break()
            endif()
          endforeach()
          if(NOT clash)
            break()
          endif()
        endif()
        math(EXPR unit "${unit} + 1")
      endwhile()
      if(unit EQUAL k)
        set(files_${unit} "")
        set(names_${unit} "")
        math(EXPR k "${k} + 1")
      endif()
      list(APPEND files_${unit} "${src}")
      list(APPEND names_${unit} ${names})
    endforeach()
  endforeach()
  set(units "")
  set(unit 0)
  while(unit LESS k)
    list(LENGTH files_${unit} size)
    if(size GREATER 1)
      set(text "")
      set(unit_defs "")
      foreach(src ${files_${unit}})
        file(RELATIVE_PATH rel ${dir} ${src})
        string(APPEND text "#include \"${rel}\"\n")
        get_source_file_property(defs "${src}" TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
        if(defs)
          list(APPEND unit_defs ${defs})
        endif()
      endforeach()
      set_source_files_properties(${files_${unit}} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
      list(LENGTH units n)
      set(file ${dir}/unit_${n}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
      if(unit_defs)
        list(REMOVE_DUPLICATES unit_defs)
        set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_DEFINITIONS "${unit_defs}")
      endif()
      list(APPEND units ${file})
    endif()
    math(EXPR unit "${unit} + 1")
  endwhile()
  if(units)
    # GCC takes a unit's files for headers, and a fixture in a header's
    # anonymous namespace for a mistake: in a test file it is the rule.
    set_source_files_properties(${units} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON
                                COMPILE_OPTIONS -Wno-subobject-linkage)
    target_sources(${target} PRIVATE ${units})
  endif()
endfunction()
