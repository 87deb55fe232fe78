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
  cmake_parse_arguments(ARG "" "" "DEPS;PCH" ${ARGN})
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
  gtest_discover_tests(test_${area}
    PROPERTIES LABELS ${area}
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST)
endfunction()
