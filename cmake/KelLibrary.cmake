# The environment of every test program.
# intercept_tls_get_addr=0: with many loaded modules that use thread-local
# storage (Qt plugins, Firebird, fonts) the leak checker's walk of dynamic
# TLS reads a stale entry and crashes at exit; without the interception
# dynamic TLS is simply not scanned (a pointer kept only there would show as
# a leak, never hide one).
set(KEL_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=intercept_tls_get_addr=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;KEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")

# Every test has a home folder of its own in the build folder, made empty
# when the tests run: what the programs keep in a user's folders (the report
# log in the data folder, Qt's file dialog settings in the configuration
# folder) stays out of the home of the user who runs the tests, and no test
# sees what another left. A test that needs a particular home sets its own.
set(KEL_TEST_HOMES ${CMAKE_BINARY_DIR}/test-homes)

# kel_test_environment(name): gives the CTest test name the environment above
# and its own home. Every test gets it (kel_test_homes checks).
function(kel_test_environment name)
  set(home ${KEL_TEST_HOMES}/${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${KEL_TEST_ENVIRONMENT};HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;XDG_RUNTIME_DIR=${home}/.runtime"
    FIXTURES_REQUIRED kel_test_homes)
  set_property(GLOBAL APPEND PROPERTY KEL_TEST_NAMES ${name})
endfunction()

# kel_add_test(name COMMAND command [args...]): the CTest test name with that
# environment. (Arguments holding a list go to add_test itself, followed by
# kel_test_environment: a function's arguments split lists.)
function(kel_add_test name)
  add_test(NAME ${name} ${ARGN})
  kel_test_environment(${name})
endfunction()

# The tests of Dir and the folders below it.
function(kel_tests_below dir out)
  get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    kel_tests_below(${subdir} below)
    list(APPEND tests ${below})
  endforeach()
  set(${out} ${tests} PARENT_SCOPE)
endfunction()

# kel_test_homes(): the test that makes the homes of every test, before any of
# them runs (CTest runs it with any test chosen). Called once, at the end of
# the top folder; a test without the environment stops the configuration.
function(kel_test_homes)
  get_property(names GLOBAL PROPERTY KEL_TEST_NAMES)
  kel_tests_below(${PROJECT_SOURCE_DIR} tests)
  foreach(test IN LISTS tests)
    if(NOT test IN_LIST names)
      message(FATAL_ERROR "The test ${test} has no home of its own: add it with kel_add_test")
    endif()
  endforeach()
  string(REPLACE ";" "," names "${names}")
  add_test(NAME test_homes
           COMMAND ${CMAKE_COMMAND} -DROOT=${KEL_TEST_HOMES} -DNAMES=${names}
                   -P ${PROJECT_SOURCE_DIR}/cmake/MakeTestHomes.cmake)
  set_tests_properties(test_homes PROPERTIES FIXTURES_SETUP kel_test_homes)
endfunction()

# kel_test_program(name init header [QT] SOURCES files... LIBS libs...)
#
# The test program name_tests and its CTest test: the sources with a generated
# main that calls init (declared in header) before the tests and the matching
# Finalize after them. With QT the main also makes the one QApplication of the
# program, on the offscreen platform; with QGUI a QGuiApplication (a program
# without widgets: making one aborts it).
function(kel_test_program name init header)
  cmake_parse_arguments(T "QT;QGUI" "" "SOURCES;LIBS" ${ARGN})
  string(REPLACE "Initialize" "Finalize" fini ${init})
  set(INIT_HEADER ${header})
  set(INIT_FUNCTION ${init})
  set(FINI_FUNCTION ${fini})
  if(T_QT)
    set(QT_INCLUDE "#include <QApplication>")
    set(QT_APPLICATION "qputenv(\"QT_QPA_PLATFORM\", \"offscreen\");\n    QApplication application(argc, argv);")
  elseif(T_QGUI)
    set(QT_INCLUDE "#include <QGuiApplication>")
    set(QT_APPLICATION "qputenv(\"QT_QPA_PLATFORM\", \"offscreen\");\n    QGuiApplication application(argc, argv);")
  else()
    set(QT_INCLUDE "")
    set(QT_APPLICATION "")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/TestMain.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/${name}_TestMain.cpp @ONLY)
  add_executable(${name}_tests ${T_SOURCES} ${CMAKE_CURRENT_BINARY_DIR}/${name}_TestMain.cpp)
  target_link_libraries(${name}_tests PRIVATE ${T_LIBS} kelTestSupport GTest::gtest GTest::gmock)
  kel_add_test(${name} COMMAND ${name}_tests)
endfunction()

# kel_library(NAME n DIR d [QT] [DEPS libs...] [INIT fn HEADER h])
#
# Builds the sources in DIR (not recursive) once, as the OBJECT library n_obj, and
# links them into the shared library n. A library that takes the same code
# statically (the payroll library) uses the n_obj targets.
#
# QT marks a library over Qt Widgets: its headers go through moc, and its test
# program gets a QApplication. QGUI marks a library over Qt that links no
# widget code: moc, and a QGuiApplication in its test program.
#
# With tests on, DIR/tests/*.cpp become the test program n_tests, whose main
# calls INIT (declared in HEADER) before the tests and its Finalize after them.
function(kel_library)
  cmake_parse_arguments(K "QT;QGUI" "NAME;DIR;INIT;HEADER" "DEPS;LIBS;TEST_LIBS" ${ARGN})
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
  set(qt_flag)
  if(K_QT OR K_QGUI)
    set_target_properties(${K_NAME}_obj PROPERTIES AUTOMOC ON)
    set(qt_flag QT)
    if(K_QGUI)
      set(qt_flag QGUI)
    endif()
  endif()

  set_property(GLOBAL APPEND PROPERTY KEL_LIBRARIES ${K_NAME})

  add_library(${K_NAME} SHARED $<TARGET_OBJECTS:${K_NAME}_obj>)
  target_include_directories(${K_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${K_DIR})
  target_link_libraries(${K_NAME} PUBLIC ${K_DEPS} ${K_LIBS})

  if(KEL_TESTS AND K_INIT)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${K_DIR}/tests/*.cpp)
    if(tests)
      kel_test_program(${K_NAME} ${K_INIT} ${K_HEADER} ${qt_flag} SOURCES ${tests} LIBS ${K_NAME} ${K_TEST_LIBS})
      if(K_QT OR K_QGUI)
        set_target_properties(${K_NAME}_tests PROPERTIES AUTOMOC ON)
      endif()
    endif()
  endif()
endfunction()

# kel_obj_closure(out only names...)
#
# The names (without _obj) of the *_obj targets of names and of every *_obj
# they link, directly or not; with only (a list) set, just those in it.
function(kel_obj_closure out only)
  set(closure)
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending dep)
    if(dep IN_LIST closure OR NOT TARGET ${dep}_obj)
      continue()
    endif()
    if(only AND NOT dep IN_LIST only)
      continue()
    endif()
    list(APPEND closure ${dep})
    get_target_property(links ${dep}_obj LINK_LIBRARIES)
    foreach(link ${links})
      if(link MATCHES "^(.+)_obj$")
        list(APPEND pending ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# kel_link_payroll_parts(target): builds every payroll part's objects, and
# those of the kel libraries they use, into target (libvantrel.so and the
# forms host, which shares the parts' class registry).
function(kel_link_payroll_parts target)
  get_property(parts GLOBAL PROPERTY KEL_PAYROLL_PARTS)
  kel_obj_closure(closure "" ${parts})
  foreach(dep ${closure})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${dep}_obj>)
    target_link_libraries(${target} PRIVATE ${dep}_obj)
  endforeach()
endfunction()

# kel_payroll_part(NAME n DIR d [QT] [DEPS libs-or-parts...] [LIBS ...] [INIT fn HEADER h])
#
# One part of the payroll library: the sources in DIR (not recursive) as the
# OBJECT library n_obj, from which libvantrel.so is built (the parts are listed
# in the global property KEL_PAYROLL_PARTS). DEPS name kel libraries or earlier
# parts; their n_obj targets are used, never a shared kel library, so that every
# process-wide object exists once.
#
# QT marks a part over Qt Widgets (moc for its headers, a QApplication in its
# test program); QGUI a part over Qt that links no widget code (moc, a
# QGuiApplication in its test program).
#
# With tests on, DIR/tests/*.cpp become the test program n_tests, linked with the
# objects of n_obj and of every n_obj it depends on (directly or not); its main
# calls INIT (declared in HEADER) before the tests and its Finalize after them.
# QT marks a part with Qt widgets: its test program gets a QApplication.
function(kel_payroll_part)
  cmake_parse_arguments(K "QT;QGUI" "NAME;DIR;INIT;HEADER" "DEPS;LIBS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${K_DIR}/*.cpp)
  if(NOT sources)
    return()  # a part whose code is not written yet
  endif()
  add_library(${K_NAME}_obj OBJECT ${sources})
  target_include_directories(${K_NAME}_obj PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${K_DIR})
  foreach(dep ${K_DEPS})
    target_link_libraries(${K_NAME}_obj PUBLIC ${dep}_obj)
  endforeach()
  target_link_libraries(${K_NAME}_obj PUBLIC ${K_LIBS})
  set(qt_flag)
  if(K_QT OR K_QGUI)
    set_target_properties(${K_NAME}_obj PROPERTIES AUTOMOC ON)
    set(qt_flag QT)
    if(K_QGUI)
      set(qt_flag QGUI)
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY KEL_PAYROLL_PARTS ${K_NAME})

  if(KEL_TESTS AND K_INIT)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${K_DIR}/tests/*.cpp)
    if(tests)
      # Object files do not travel through target_link_libraries: collect the
      # closure of *_obj targets below this part and add their objects.
      kel_obj_closure(closure "" ${K_DEPS})
      set(objects)
      foreach(dep ${closure})
        list(APPEND objects $<TARGET_OBJECTS:${dep}_obj>)
      endforeach()
      kel_test_program(${K_NAME} ${K_INIT} ${K_HEADER} ${qt_flag} SOURCES ${tests} ${objects}
                       LIBS ${K_NAME}_obj ${K_TEST_LIBS})
      if(K_QT OR K_QGUI)
        set_target_properties(${K_NAME}_tests PROPERTIES AUTOMOC ON)
      endif()
    endif()
  endif()
endfunction()
