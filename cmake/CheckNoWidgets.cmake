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
  # A member or the class data of one of those classes (a QPrinter named only
  # in a parameter type is no call).
  set(classes "QWidget|QApplication|QDialog|QLayout|QBoxLayout|QAbstractButton|QMessageBox|QPrinter|QPrintDialog|QMainWindow")
  string(REGEX MATCHALL "[^\n]*( |for )(${classes})(::|\n)[^\n]*" found "${symbols}")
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
