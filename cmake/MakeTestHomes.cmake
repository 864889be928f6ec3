# cmake -DROOT=folder -DNAMES=a,b,... -P MakeTestHomes.cmake
#
# Makes ROOT anew with an empty home for each test named: its configuration,
# data and cache folders, and a runtime folder that only its owner may enter
# (as the XDG base directory rules ask of XDG_RUNTIME_DIR).
if(NOT ROOT OR NOT ROOT MATCHES "/test-homes$")
  message(FATAL_ERROR "MakeTestHomes: ROOT must be a folder named test-homes, not '${ROOT}'")
endif()
file(REMOVE_RECURSE ${ROOT})
string(REPLACE "," ";" names "${NAMES}")
foreach(name IN LISTS names)
  set(home ${ROOT}/${name})
  file(MAKE_DIRECTORY ${home}/.config ${home}/.local/share ${home}/.cache ${home}/.runtime)
  file(CHMOD ${home}/.runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
