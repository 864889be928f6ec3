# kel_library(NAME n DIR d [DEPS libs...] [INIT fn HEADER h])
#
# Builds the sources in DIR (not recursive) once, as the OBJECT library n_obj, and
# links them into the shared library n. A library that takes the same code
# statically (the payroll library) uses the n_obj targets.
#
# With tests on, DIR/tests/*.cpp become the test program n_tests, whose main
# calls INIT (declared in HEADER) before the tests and its Finalize after them.
function(kel_library)
  cmake_parse_arguments(K "" "NAME;DIR;INIT;HEADER" "DEPS;LIBS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${K_DIR}/*.cpp)
  if(NOT sources)
    return()  # a library whose code is not written yet
  endif()
  add_library(${K_NAME}_obj OBJECT ${sources})
  target_include_directories(${K_NAME}_obj PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${K_DIR})
  foreach(dep ${K_DEPS})
    target_link_libraries(${K_NAME}_obj PUBLIC ${dep}_obj)
  endforeach()
  target_link_libraries(${K_NAME}_obj PUBLIC ${K_LIBS})

  set_property(GLOBAL APPEND PROPERTY KEL_LIBRARIES ${K_NAME})

  add_library(${K_NAME} SHARED $<TARGET_OBJECTS:${K_NAME}_obj>)
  target_include_directories(${K_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${K_DIR})
  target_link_libraries(${K_NAME} PUBLIC ${K_DEPS} ${K_LIBS})

  if(KEL_TESTS AND K_INIT)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${K_DIR}/tests/*.cpp)
    if(tests)
      string(REPLACE "Initialize" "Finalize" K_FINI ${K_INIT})
      set(INIT_HEADER ${K_HEADER})
      set(INIT_FUNCTION ${K_INIT})
      set(FINI_FUNCTION ${K_FINI})
      configure_file(${PROJECT_SOURCE_DIR}/cmake/TestMain.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/${K_NAME}_TestMain.cpp @ONLY)
      add_executable(${K_NAME}_tests ${tests} ${CMAKE_CURRENT_BINARY_DIR}/${K_NAME}_TestMain.cpp)
      target_link_libraries(${K_NAME}_tests PRIVATE ${K_NAME} ${K_TEST_LIBS} GTest::gtest GTest::gmock)
      add_test(NAME ${K_NAME} COMMAND ${K_NAME}_tests)
      set_tests_properties(${K_NAME} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;KEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    endif()
  endif()
endfunction()
