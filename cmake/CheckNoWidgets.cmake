# cmake -DOBJECTS=a.o;b.o -DWIDGET_LIBRARIES=libQt6Widgets.so;libQt6PrintSupport.so
#       -P CheckNoWidgets.cmake
#
# Fails when one of the object files uses a symbol that one of the widget
# libraries defines: code that must run under a QGuiApplication links no
# widget code (no widget, dialog, layout, QApplication or printer). The
# objects' undefined symbols are compared, by their mangled names, with the
# dynamic symbols that the libraries define, so every class and function of
# those libraries counts, not a list of class names.
cmake_minimum_required(VERSION 3.25)
find_program(NM nm REQUIRED)
find_program(SORT sort REQUIRED)
find_program(COMM comm REQUIRED)
find_program(CXXFILT c++filt REQUIRED)
if(NOT OBJECTS OR NOT WIDGET_LIBRARIES)
  message(FATAL_ERROR "CheckNoWidgets.cmake needs OBJECTS and WIDGET_LIBRARIES")
endif()

string(RANDOM LENGTH 12 tag)
set(work "${CMAKE_CURRENT_BINARY_DIR}/CheckNoWidgets-${tag}")
file(MAKE_DIRECTORY "${work}")

# The symbols the widget libraries define, one mangled name a line, sorted.
set(defined)
foreach(library ${WIDGET_LIBRARIES})
  execute_process(COMMAND ${NM} --dynamic --defined-only --format=just-symbols --without-symbol-versions ${library}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed OR NOT symbols)
    message(FATAL_ERROR "nm found no symbols in ${library}")
  endif()
  string(APPEND defined "${symbols}")
endforeach()
file(WRITE "${work}/defined.txt" "${defined}")
execute_process(COMMAND ${SORT} -u "${work}/defined.txt" OUTPUT_FILE "${work}/defined.sorted"
                COMMAND_ERROR_IS_FATAL ANY)

set(offenders "")
foreach(object ${OBJECTS})
  execute_process(COMMAND ${NM} --undefined-only --format=just-symbols ${object}
                  OUTPUT_FILE "${work}/undefined.txt" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  execute_process(COMMAND ${SORT} -u "${work}/undefined.txt" OUTPUT_FILE "${work}/undefined.sorted"
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${COMM} -12 "${work}/undefined.sorted" "${work}/defined.sorted"
                  COMMAND ${CXXFILT}
                  OUTPUT_VARIABLE found COMMAND_ERROR_IS_FATAL ANY)
  if(found)
    string(STRIP "${found}" found)
    string(REPLACE "\n" "\n  " found "${found}")
    # A text, not a list: demangled names hold brackets ("[abi:cxx11]").
    string(APPEND offenders "${object}:\n  ${found}\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${work}")

if(offenders)
  message(FATAL_ERROR "Widget code linked by:\n${offenders}")
endif()
list(LENGTH OBJECTS count)
message(STATUS "${count} object files link no widget code")
