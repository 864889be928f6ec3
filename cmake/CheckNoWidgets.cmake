# cmake -DOBJECTS=a.o;b.o -DWIDGET_LIBRARIES=libQt6Widgets.so;libQt6PrintSupport.so
#       [-DWIDGET_OBJECTS=form.o;...] [-DALLOWED=regex] -P CheckNoWidgets.cmake
#
# Fails when one of the object files uses a symbol that one of the widget
# libraries defines, or that one of the widget objects (the project's own
# forms and other widget parts) defines: code that must run under a
# QGuiApplication links no widget code (no widget, dialog, layout,
# QApplication, printer, nor a form of ours). The objects' undefined symbols
# are compared, by their mangled names, with the dynamic symbols that the
# libraries define and the global symbols that the widget objects define
# (strong ones only: an inline function or template that an object and a form
# both use is the object's own copy), so every class and function counts, not
# a list of names. A symbol whose demangled name matches ALLOWED (an awk
# regular expression: the widget parts' initialisation) may be used.
#
# One nm reads all the objects at once, and one awk compares them: the check
# takes about a second however many objects the road has.
cmake_minimum_required(VERSION 3.25)
find_program(NM nm REQUIRED)
find_program(AWK NAMES awk mawk gawk REQUIRED)
find_program(CXXFILT c++filt REQUIRED)
if(NOT OBJECTS OR NOT WIDGET_LIBRARIES)
  message(FATAL_ERROR "CheckNoWidgets.cmake needs OBJECTS and WIDGET_LIBRARIES")
endif()

string(RANDOM LENGTH 12 tag)
set(work "${CMAKE_CURRENT_BINARY_DIR}/CheckNoWidgets-${tag}")
file(MAKE_DIRECTORY "${work}")

# The symbols the widget libraries define, one mangled name a line.
execute_process(COMMAND ${NM} --dynamic --defined-only --format=just-symbols --without-symbol-versions
                        ${WIDGET_LIBRARIES}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed OR NOT symbols)
  message(FATAL_ERROR "nm found no symbols in ${WIDGET_LIBRARIES}")
endif()
file(WRITE "${work}/defined.txt" "${symbols}")

# The global symbols the widget objects define (code, data, read-only data and
# bss; not weak, common or unique ones).
if(WIDGET_OBJECTS)
  execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${WIDGET_OBJECTS}
                  COMMAND ${AWK} "NF >= 2 && $2 ~ /^[TDBRGS]$/ { print $1 }"
                  OUTPUT_VARIABLE symbols RESULTS_VARIABLE results)
  if(NOT results STREQUAL "0;0" OR NOT symbols)
    message(FATAL_ERROR "nm found no symbols in the widget objects (${results})")
  endif()
  file(APPEND "${work}/defined.txt" "${symbols}")
endif()

# Every undefined symbol of every object ("object: symbol U") that is defined
# above, demangled, less the allowed ones, grouped by object in the order nm
# named them ("object:" and the symbols below it).
set(ENV{CHECK_NO_WIDGETS_ALLOWED} "${ALLOWED}")
execute_process(COMMAND ${NM} -A --undefined-only --format=posix ${OBJECTS}
                COMMAND ${AWK} "FNR == NR { defined[$1]; next }
                                NF >= 3 && ($(NF - 1) in defined) {
                                  print substr($0, 1, index($0, \": \") - 1) \" \" $(NF - 1) }"
                               "${work}/defined.txt" -
                COMMAND ${CXXFILT}
                COMMAND ${AWK} "BEGIN { allowed = ENVIRON[\"CHECK_NO_WIDGETS_ALLOWED\"] }
                                { at = index($0, \" \"); object = substr($0, 1, at - 1); symbol = substr($0, at + 1)
                                  if (allowed != \"\" && symbol ~ allowed) next
                                  if (object != current) { print object \":\"; current = object }
                                  print \"  \" symbol }"
                OUTPUT_VARIABLE offenders RESULTS_VARIABLE results)
file(REMOVE_RECURSE "${work}")
if(NOT results STREQUAL "0;0;0;0")
  message(FATAL_ERROR "nm, awk or c++filt failed on the objects (${results})")
endif()

if(offenders)
  message(FATAL_ERROR "Widget code linked by:\n${offenders}")
endif()
list(LENGTH OBJECTS count)
message(STATUS "${count} object files link no widget code")
