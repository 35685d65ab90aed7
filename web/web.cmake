# The browser page, included by the top CMakeLists.txt in a build configured with emcmake: the
# game as qarmandis.js, .wasm and .data beside the page's own files in QARM_WEB_OUT. The fonts and
# sounds are preloaded into the page's file system where the game reads them (its folder is / there).
find_program(QARM_NODE node REQUIRED)
set(QARM_WEB_SOURCE ${CMAKE_CURRENT_LIST_DIR})

set_target_properties(qarmandis PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${QARM_WEB_OUT}
  SUFFIX ".js")
target_link_options(qarmandis PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=128MB
  -sENVIRONMENT=web
  -lidbfs.js
  "SHELL:--pre-js ${QARM_WEB_SOURCE}/pre.js"
  "SHELL:--preload-file ${QARM_BIN_DIR}/fonts@/fonts"
  "SHELL:--preload-file ${QARM_BIN_DIR}/audio@/audio")
add_custom_command(TARGET qarmandis POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DJS=${QARM_WEB_OUT}/qarmandis.js -DDATA=${QARM_WEB_OUT}/qarmandis.data
          -P ${QARM_WEB_SOURCE}/package_id.cmake
  VERBATIM)
set_property(TARGET qarmandis APPEND PROPERTY LINK_DEPENDS
  ${QARM_WEB_SOURCE}/pre.js ${QARM_BIN_DIR}/fonts/Amiri-Regular.ttf ${QARM_BIN_DIR}/fonts/Amiri-Bold.ttf
  ${QARM_BIN_DIR}/fonts/fallback/DejaVuSans.ttf ${QARM_SOUND_FILES})

# The page's files as they are, and the icons drawn from shapes.
set(QARM_WEB_PAGE_FILES index.html style.css page.js manifest.webmanifest)
set(page_outputs)
foreach(f ${QARM_WEB_PAGE_FILES})
  add_custom_command(OUTPUT ${QARM_WEB_OUT}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${QARM_WEB_SOURCE}/${f} ${QARM_WEB_OUT}/${f}
    DEPENDS ${QARM_WEB_SOURCE}/${f})
  list(APPEND page_outputs ${QARM_WEB_OUT}/${f})
endforeach()
set(QARM_WEB_ICONS icon-192.png icon-512.png)
add_custom_command(OUTPUT ${QARM_WEB_OUT}/icon-192.png ${QARM_WEB_OUT}/icon-512.png
  COMMAND ${QARM_NODE} ${QARM_WEB_SOURCE}/icons.js ${QARM_WEB_OUT}
  DEPENDS ${QARM_WEB_SOURCE}/icons.js)

# The offline worker lists every file and is named for all of them, so it comes last.
set(QARM_WEB_KEPT ${QARM_WEB_PAGE_FILES} ${QARM_WEB_ICONS} qarmandis.js qarmandis.wasm qarmandis.data)
add_custom_command(OUTPUT ${QARM_WEB_OUT}/sw.js
  COMMAND ${CMAKE_COMMAND} -DOUT=${QARM_WEB_OUT} -DTEMPLATE=${QARM_WEB_SOURCE}/sw.js.in
          "-DFILES=${QARM_WEB_KEPT}" -P ${QARM_WEB_SOURCE}/stamp.cmake
  DEPENDS qarmandis ${page_outputs} ${QARM_WEB_OUT}/icon-192.png ${QARM_WEB_OUT}/icon-512.png
          ${QARM_WEB_SOURCE}/sw.js.in ${QARM_WEB_SOURCE}/stamp.cmake
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${QARM_WEB_OUT}/sw.js)
