# Read by CPack before it installs the project into its staging folder. A Debian package keeps
# the game's program in /usr/games, as Debian keeps its games, and links the game's fonts to
# Debian's font packages (which it depends on) rather than carry copies of them. Its files' times
# are the release date's (dist.cmake), unless SOURCE_DATE_EPOCH says otherwise.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(ENV{QARM_PACKAGE_PROGRAM_DIR} games)
  set(ENV{QARM_PACKAGE_SYSTEM_FONTS} 1)
  if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND DEFINED CPACK_QARM_SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_QARM_SOURCE_DATE_EPOCH}")
  endif()
endif()
