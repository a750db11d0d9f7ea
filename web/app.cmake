# The page as an app a family keeps on a tablet: the manifest and its icons
# (PNGs rendered from the game's SVG icon at build time), and the service
# worker that keeps the page for play without the network, in a cache named
# after the build's content.

# The renderer runs on the build machine: built there by its own compiler,
# against the desktop's SDL_image (the page's has no PNG writer).
include(ExternalProject)
ExternalProject_Add(pz_host_svg_icon SOURCE_DIR "${CMAKE_SOURCE_DIR}/tools" BINARY_DIR "${CMAKE_BINARY_DIR}/host-tools"
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release INSTALL_COMMAND "" BUILD_ALWAYS ON
  BUILD_BYPRODUCTS "${CMAKE_BINARY_DIR}/host-tools/pz_svg_icon")
set(pz_svg_icon "${CMAKE_BINARY_DIR}/host-tools/pz_svg_icon")

# name | size | backing colour and margin (percent): the maskable one keeps the
# pizza inside the circle a launcher may cut; iOS fills a touch icon's
# transparency with black, so it gets the loading screen's colour too.
set(PZ_WEB_ICONS "icon-192.png|192|" "icon-512.png|512|" "icon-maskable-512.png|512|ffcc80 12"
  "apple-touch-icon.png|180|ffcc80 6")
set(PZ_WEB_ICON_FILES)
foreach(entry ${PZ_WEB_ICONS})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 size)
  list(GET entry 2 backing)
  separate_arguments(backing)
  add_custom_command(OUTPUT "${PZ_WWW}/${name}" COMMAND ${pz_svg_icon} ${PZ_ICON_SVG} ${size} "${PZ_WWW}/${name}" ${backing}
    DEPENDS pz_host_svg_icon ${pz_svg_icon} ${PZ_ICON_SVG} VERBATIM)
  list(APPEND PZ_WEB_ICON_FILES "${PZ_WWW}/${name}")
endforeach()
configure_file("${CMAKE_SOURCE_DIR}/web/manifest.webmanifest" "${PZ_WWW}/manifest.webmanifest" COPYONLY)

# What the worker keeps: everything the page loads. Its cache is named after
# their content, so a new build is a new worker, which the browser finds on
# the next visit; it replaces the old cache.
set(PZ_WEB_KEPT index.html pizzaiolo-shell.js pizzaiolo.js pizzaiolo.wasm pizzaiolo.data manifest.webmanifest
  icon.svg icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png)
set(PZ_WEB_KEPT_PATHS)
foreach(f ${PZ_WEB_KEPT})
  list(APPEND PZ_WEB_KEPT_PATHS "${PZ_WWW}/${f}")
endforeach()
string(REPLACE ";" "," kept "${PZ_WEB_KEPT}")
add_custom_command(OUTPUT "${PZ_WWW}/sw.js"
  COMMAND ${CMAKE_COMMAND} -DWWW=${PZ_WWW} -DFILES=${kept} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js
    -P ${CMAKE_SOURCE_DIR}/web/worker.cmake
  DEPENDS pizzaiolo ${PZ_WEB_KEPT_PATHS} ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/worker.cmake VERBATIM)
add_custom_target(pz_web_app ALL DEPENDS "${PZ_WWW}/sw.js" ${PZ_WEB_ICON_FILES})
