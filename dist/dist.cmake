# The installed game: `cmake --install` (and `make install` in the build folder) lays out the
# program, its data, its menu entry, icons, metadata, manual and licences under the prefix, and
# CPack turns the same layout into a Debian package (`make package`). Included by the top-level
# CMakeLists after the program and its data are defined.
include(GNUInstallDirs)

# The game's one reverse-DNS name: the desktop entry, the icon, the metadata are filed under it.
set(QARM_APP_ID org.qarmandis.Qarmandis)
# The release PROJECT_VERSION names, and its date, as CHANGELOG.md gives them.
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
set(QARM_CHANGELOG ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QARM_CHANGELOG})
file(READ ${QARM_CHANGELOG} changelog_text)
qarm_latest_release("${changelog_text}" QARM_CHANGELOG_VERSION QARM_RELEASE_DATE)
if(NOT QARM_CHANGELOG_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md's newest release is ${QARM_CHANGELOG_VERSION}, the project's "
                      "version ${PROJECT_VERSION}: give the version its section")
endif()
# Who built the package: its Maintainer and the changelog's signature, found as Debian's tools
# find the packager: DEBFULLNAME and DEBEMAIL (else EMAIL), else the checkout's git identity,
# else the user at this machine.
set(packager_name "$ENV{DEBFULLNAME}")
set(packager_mail "$ENV{DEBEMAIL}")
if(packager_mail STREQUAL "")
  set(packager_mail "$ENV{EMAIL}")
endif()
find_program(QARM_GIT git)
foreach(field name mail)
  if(packager_${field} STREQUAL "" AND QARM_GIT)
    string(REPLACE "mail" "email" key "user.${field}")
    execute_process(COMMAND ${QARM_GIT} -C ${CMAKE_SOURCE_DIR} config ${key}
                    OUTPUT_VARIABLE packager_${field} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endforeach()
if(packager_name STREQUAL "")
  set(packager_name "qarmandis packager")
endif()
if(packager_mail STREQUAL "")
  cmake_host_system_information(RESULT packager_host QUERY FQDN)
  set(packager_mail "$ENV{USER}@${packager_host}")
endif()
set(QARM_PACKAGER "${packager_name} <${packager_mail}>" CACHE STRING
    "the package's maintainer and the changelog's signature, Name <mail>")
set(QARM_ICON_SIZES 64 128 256 512)
set(QARM_DIST_OUT ${CMAKE_BINARY_DIR}/dist)
set(QARM_DATA_DEST ${CMAKE_INSTALL_DATADIR}/qarmandis)  # what data_paths looks for from bin/
set(QARM_DOC_DEST ${CMAKE_INSTALL_DATADIR}/doc/qarmandis)

# The icons, drawn by the project's own tool from the game's font, title, gold and dusk sky.
file(GLOB ICONGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/icongen/*.cpp)
add_executable(icongen ${ICONGEN_SOURCES})
target_compile_options(icongen PRIVATE ${QARM_WARNINGS})
target_link_libraries(icongen PRIVATE game)
set(QARM_ICON_FILES)
foreach(size ${QARM_ICON_SIZES})
  list(APPEND QARM_ICON_FILES ${QARM_DIST_OUT}/icons/${size}/${QARM_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${QARM_ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:icongen> ${QARM_FONT_SOURCE} ${QARM_DIST_OUT}/icons ${QARM_APP_ID} ${QARM_ICON_SIZES}
  DEPENDS icongen ${QARM_FONT_SOURCE})

# The texts with the version, the id and the date filled in, and the changelog made from
# CHANGELOG.md; the manual and the changelog are compressed as Debian ships them (no name or
# time stamp in the gzip header, so builds agree).
configure_file(${CMAKE_CURRENT_LIST_DIR}/qarmandis.desktop.in ${QARM_DIST_OUT}/${QARM_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/qarmandis.metainfo.xml.in
               ${QARM_DIST_OUT}/${QARM_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/qarmandis.6.in ${QARM_DIST_OUT}/qarmandis.6 @ONLY)
add_custom_command(OUTPUT ${QARM_DIST_OUT}/changelog
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${QARM_CHANGELOG} -DOUT=${QARM_DIST_OUT}/changelog
          -DPACKAGER=${QARM_PACKAGER} -P ${CMAKE_CURRENT_LIST_DIR}/changelog.cmake
  DEPENDS ${QARM_CHANGELOG} ${CMAKE_CURRENT_LIST_DIR}/changelog.cmake VERBATIM)
find_program(QARM_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${QARM_DIST_OUT}/qarmandis.6.gz ${QARM_DIST_OUT}/changelog.gz
  COMMAND ${QARM_GZIP} -9nkf ${QARM_DIST_OUT}/qarmandis.6 ${QARM_DIST_OUT}/changelog
  DEPENDS ${QARM_DIST_OUT}/qarmandis.6 ${QARM_DIST_OUT}/changelog)
add_custom_target(dist_files ALL DEPENDS ${QARM_ICON_FILES} ${QARM_DIST_OUT}/qarmandis.6.gz
                                         ${QARM_DIST_OUT}/changelog.gz)

# --- what goes where ---------------------------------------------------------------------------
# The program goes in bin/ (CMAKE_INSTALL_BINDIR); the Debian package puts it in games/ instead, as
# Debian keeps its games (dist/package_config.cmake asks for that while CPack installs). Either
# way ../share/qarmandis from the program is its data.
install(CODE "set(QARM_PROGRAM_DIR \"${CMAKE_INSTALL_BINDIR}\")
if(DEFINED ENV{QARM_PACKAGE_PROGRAM_DIR})
  set(QARM_PROGRAM_DIR \"\$ENV{QARM_PACKAGE_PROGRAM_DIR}\")
endif()")
install(TARGETS qarmandis RUNTIME DESTINATION "\${QARM_PROGRAM_DIR}")
install(FILES ${QARM_BIN_DIR}/fonts/Amiri-Regular.ttf ${QARM_BIN_DIR}/fonts/Amiri-Bold.ttf
        DESTINATION ${QARM_DATA_DEST}/fonts)
install(FILES ${QARM_BIN_DIR}/fonts/fallback/DejaVuSans.ttf DESTINATION ${QARM_DATA_DEST}/fonts/fallback)
install(FILES ${QARM_SOUND_FILES} DESTINATION ${QARM_DATA_DEST}/audio)
install(FILES ${QARM_DIST_OUT}/${QARM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QARM_DIST_OUT}/${QARM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${QARM_ICON_SIZES})
  install(FILES ${QARM_DIST_OUT}/icons/${size}/${QARM_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${QARM_DIST_OUT}/qarmandis.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The licences of the fonts the game carries, as their Debian packages give them, beside the
# game's own copyright and changelog.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${QARM_DIST_OUT}/changelog.gz DESTINATION ${QARM_DOC_DEST})
# The README's screenshots (`make screenshots` remakes them), to show what the game looks like;
# the metainfo cannot name them: AppStream takes a screenshot only from a web address.
file(GLOB QARM_SCREENSHOTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/screenshots/*.png)
install(FILES ${QARM_SCREENSHOTS} DESTINATION ${QARM_DOC_DEST}/screenshots)
install(FILES /usr/share/doc/fonts-hosny-amiri/copyright DESTINATION ${QARM_DOC_DEST}
        RENAME Amiri-Regular.ttf.license)
install(FILES /usr/share/doc/fonts-dejavu-core/copyright DESTINATION ${QARM_DOC_DEST}
        RENAME DejaVuSans.ttf.license)
# The Debian package shares the fonts of Debian's own font packages rather than carrying copies
# (dist/package_config.cmake asks for that while CPack installs): the files become relative links
# to them, and the package depends on those packages.
set(QARM_PACKAGE_FONT_LINKS)
foreach(pair "fonts/Amiri-Regular.ttf=${QARM_FONT_SOURCE}" "fonts/Amiri-Bold.ttf=${QARM_BOLD_FONT_SOURCE}"
             "fonts/fallback/DejaVuSans.ttf=${QARM_FALLBACK_FONT_SOURCE}")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 target)
  get_filename_component(dir "/usr/${QARM_DATA_DEST}/${name}" DIRECTORY)
  file(RELATIVE_PATH link "${dir}" "${target}")
  string(APPEND QARM_PACKAGE_FONT_LINKS "
  file(REMOVE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QARM_DATA_DEST}/${name}\")
  file(CREATE_LINK \"${link}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QARM_DATA_DEST}/${name}\" SYMBOLIC)")
endforeach()
install(CODE "if(\"\$ENV{QARM_PACKAGE_SYSTEM_FONTS}\")${QARM_PACKAGE_FONT_LINKS}
endif()")
# The headless driver, for scripted runs of an installed copy; only on request
# (`cmake --install BUILD --component driver`), never in the package.
install(TARGETS qarmandis-drive RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT driver EXCLUDE_FROM_ALL)

# The program built as Debian hardens its own: fortified libc calls where optimised, and a
# read-only global offset table bound at start.
foreach(t ${QARM_SRC_TARGETS})
  target_compile_options(${t} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
endforeach()
target_link_options(qarmandis PRIVATE LINKER:-z,relro LINKER:-z,now)

# `make uninstall` in the build folder removes what the installs since the last uninstall put
# down, the driver's component included. CPack's staging install rewrites install_manifest.txt
# with the package's paths, so each install adds what it put down (with the DESTDIR it was
# given) to a list of its own, and a package build leaves that list alone. QARM_INSTALLED_LIST in
# the environment names another list (the install test keeps its own).
set(QARM_INSTALLED_LIST ${CMAKE_BINARY_DIR}/installed_files.txt)
install(CODE "set(QARM_INSTALLED_LIST \"${QARM_INSTALLED_LIST}\")" ALL_COMPONENTS)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/record_install.cmake ALL_COMPONENTS)
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake ${QARM_INSTALLED_LIST}
  COMMENT "Removing the files the installs put down")

# --- the Debian package ----------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qarmandis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${QARM_PACKAGER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Arabic 3D puzzle adventure in a desert village")
# The package's long description (CPack indents it under the summary).
set(CPACK_PACKAGE_DESCRIPTION "A single-player puzzle adventure for touch screens, all in Arabic and right
to left. Walk a walled desert village and the cave north of it, read the
inscribed steles into a notebook, solve ten puzzles, gather three seals from
secret rooms and open the seal gate. The mouse acts as one finger; the keys
steer too.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # qarmandis_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from the program's libraries, and the fonts:
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-hosny-amiri, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Every time stamp in the package is the release date's midnight (UTC), so one commit always
# packs the same bytes; a SOURCE_DATE_EPOCH set when cpack runs still wins.
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _ "${QARM_RELEASE_DATE}")
math(EXPR y "${CMAKE_MATCH_1}")
math(EXPR m "1${CMAKE_MATCH_2} - 100")
math(EXPR d "1${CMAKE_MATCH_3} - 100")
if(m LESS_EQUAL 2)  # days from 1 March of year 0, the leap day last
  math(EXPR y "${y} - 1")
endif()
math(EXPR day_of_year "(153 * ((${m} + 9) % 12) + 2) / 5 + ${d} - 1")
math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${day_of_year} - 719468")
math(EXPR CPACK_QARM_SOURCE_DATE_EPOCH "${days} * 86400")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_config.cmake)
include(CPack)
