# Firebird's client library (libfbclient, Debian package firebird-dev), as the
# imported target Firebird::fbclient. The package ships no CMake or pkg-config
# file, so the header and the library are looked up directly.
if(TARGET Firebird::fbclient)
  return()
endif()

find_path(FIREBIRD_INCLUDE_DIR ibase.h PATH_SUFFIXES firebird)
find_library(FIREBIRD_LIBRARY fbclient)
if(NOT FIREBIRD_INCLUDE_DIR OR NOT FIREBIRD_LIBRARY)
  message(FATAL_ERROR "Firebird client library not found: install firebird-dev and libfbclient2")
endif()

add_library(Firebird::fbclient UNKNOWN IMPORTED)
set_target_properties(Firebird::fbclient PROPERTIES
  IMPORTED_LOCATION "${FIREBIRD_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${FIREBIRD_INCLUDE_DIR}")
