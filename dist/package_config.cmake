# Read by CPack before it installs the project into its staging folder. A Debian package keeps
# the game's program in /usr/games, as Debian keeps its games, and links the game's fonts to
# Debian's font packages (which it depends on) rather than carry copies of them.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(ENV{QARM_PACKAGE_PROGRAM_DIR} games)
  set(ENV{QARM_PACKAGE_SYSTEM_FONTS} 1)
endif()
