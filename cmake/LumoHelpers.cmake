# lumo_subsystem(NAME [DESKTOP] [ROOMS] DEPENDS libs...)
# One static library per subsystem folder, made of every .cpp in that folder
# (with ROOMS, of its sub-folders too: a large subsystem keeps its parts in
# rooms; without it a sub-folder is the folder's own business, a loadable
# module say);
# a folder of headers only (templates, small inline helpers) makes an interface
# library, so its users still link what it needs. velmora_core links them all,
# so a fault in one subsystem's sources never stops another subsystem's tests
# from building. DESKTOP marks a subsystem of the desktop program only
# (widgets): it stays out of velmora_core, so the CLI never links it.
function(lumo_subsystem name)
  cmake_parse_arguments(ARG "DESKTOP;ROOMS" "" "DEPENDS" ${ARGN})
  if(ARG_ROOMS)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(sources)
    add_library(lumo_${name} STATIC ${sources})
    set(scope PUBLIC)
    set_target_properties(lumo_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  else()
    add_library(lumo_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(lumo_${name} ${scope} ${PROJECT_SOURCE_DIR}/src)
  foreach(dep ${ARG_DEPENDS})
    target_link_libraries(lumo_${name} ${scope} ${dep})
  endforeach()
  if(NOT ARG_DESKTOP)
    target_link_libraries(velmora_core INTERFACE lumo_${name})
  endif()
endfunction()

# lumo_test(NAME DEPENDS libs...)
# One GoogleTest executable per tests/<subsystem> folder, made of every .cpp in it.
function(lumo_test name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/test_printers.h)
  target_compile_definitions(${name} PRIVATE
    LUMO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    LUMO_CORPUS_DIR="${PROJECT_SOURCE_DIR}/tests/data/corpus"
    LUMO_CLI_PATH="$<TARGET_FILE:velmora-cli>")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Adds the subfolders that exist, in the order given.
macro(lumo_add_existing)
  foreach(sub ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endmacro()
