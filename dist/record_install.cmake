# Run at the end of every install (each component's too): adds the files this install put down,
# DESTDIR included, to the list `make uninstall` removes; a package build's staging install is
# left out. QARM_INSTALLED_LIST is set by the install code before this script.
if(DEFINED ENV{QARM_PACKAGE_PROGRAM_DIR})
  return()
endif()
if(DEFINED ENV{QARM_INSTALLED_LIST})
  set(QARM_INSTALLED_LIST "$ENV{QARM_INSTALLED_LIST}")
endif()
set(installed)
if(EXISTS "${QARM_INSTALLED_LIST}")
  file(STRINGS "${QARM_INSTALLED_LIST}" installed)
endif()
foreach(f ${CMAKE_INSTALL_MANIFEST_FILES})
  list(APPEND installed "$ENV{DESTDIR}${f}")
endforeach()
list(REMOVE_DUPLICATES installed)
list(JOIN installed "\n" text)
file(WRITE "${QARM_INSTALLED_LIST}" "${text}\n")
