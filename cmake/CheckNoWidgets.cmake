# cmake -DOBJECTS=a.o;b.o -P CheckNoWidgets.cmake
#
# Fails when one of the object files calls into Qt Widgets or Qt's printing
# (an undefined symbol of a widget, dialog, layout, QApplication or QPrinter
# class): code that must run under a QGuiApplication links no widget code.
find_program(NM nm REQUIRED)
set(offenders)
foreach(object ${OBJECTS})
  execute_process(COMMAND ${NM} --undefined-only --demangle ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  string(REGEX MATCHALL "[^\n]*(QWidget|QApplication|QDialog|QLayout|QAbstractButton|QMessageBox|QPrinter|QMainWindow)[^\n]*"
         found "${symbols}")
  if(found)
    list(APPEND offenders "${object}:\n  ${found}")
  endif()
endforeach()
if(offenders)
  string(REPLACE ";" "\n" text "${offenders}")
  message(FATAL_ERROR "Widget code linked by:\n${text}")
endif()
list(LENGTH OBJECTS count)
message(STATUS "${count} object files link no widget code")
