# lumo_subsystem(NAME SOURCES... DEPENDS libs...)
# One static library per subsystem folder; velmora_core links them all, so a
# fault in one subsystem's sources never stops another subsystem's tests from building.
function(lumo_subsystem name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(lumo_${name} STATIC ${ARG_SOURCES})
  target_include_directories(lumo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(lumo_${name} PUBLIC ${ARG_DEPENDS})
  set_target_properties(lumo_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(velmora_core INTERFACE lumo_${name})
endfunction()

# lumo_test(NAME SOURCES... DEPENDS libs...)
function(lumo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    LUMO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    LUMO_CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
