# The game as a web page: build-web/www/ holds index.html, its script, the
# game's wasm and the packaged assets, ready for any static web server.
set(PZ_WWW "${CMAKE_BINARY_DIR}/www")
file(MAKE_DIRECTORY "${PZ_WWW}")
set_target_properties(pizzaiolo PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PZ_WWW}" SUFFIX ".js")
target_compile_definitions(pzengine PUBLIC PZ_ASSET_DIR="/assets")

set(PZ_FONTS /usr/share/fonts/truetype/andika)
foreach(font Andika-Regular.ttf Andika-Bold.ttf)
  if(NOT EXISTS "${PZ_FONTS}/${font}")
    message(FATAL_ERROR "${PZ_FONTS}/${font} is missing: install fonts-sil-andika")
  endif()
endforeach()

# What SDL's own web code calls in the page's script; in a file, where the
# build tools leave its dollar signs alone.
file(WRITE "${CMAKE_BINARY_DIR}/web-link.rsp" "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")
target_link_options(pizzaiolo PRIVATE
  -sENVIRONMENT=web
  # A script waits for the browser's next frame in the middle of its commands.
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=131072
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  # No eval: the page's content policy forbids it.
  -sDYNAMIC_EXECUTION=0
  "SHELL:-sEXPORTED_FUNCTIONS=_main,_pz_web_back,_pz_web_sound_callbacks"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=FS"
  -lGL
  "@${CMAKE_BINARY_DIR}/web-link.rsp"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file *.md"
  "SHELL:--preload-file ${PZ_FONTS}/Andika-Regular.ttf@${PZ_FONTS}/Andika-Regular.ttf"
  "SHELL:--preload-file ${PZ_FONTS}/Andika-Bold.ttf@${PZ_FONTS}/Andika-Bold.ttf")
# The packaged assets are an input of the link: a changed picture makes the page again.
file(GLOB_RECURSE PZ_WEB_ASSETS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set_property(TARGET pizzaiolo APPEND PROPERTY LINK_DEPENDS ${PZ_WEB_ASSETS})

foreach(f index.html pizzaiolo-shell.js)
  configure_file("${CMAKE_SOURCE_DIR}/web/${f}" "${PZ_WWW}/${f}" COPYONLY)
endforeach()
configure_file("${CMAKE_SOURCE_DIR}/assets/art/loading/pizza.svg" "${PZ_WWW}/icon.svg" COPYONLY)

# The yardstick of bench/web_startup.py: an empty SDL2 page, linked the same way
# without the game's assets, in the same page (build it with --target pz_web_empty_page).
add_executable(pz_web_empty_page EXCLUDE_FROM_ALL bench/web_empty/empty_page.cpp)
target_link_libraries(pz_web_empty_page PRIVATE PkgConfig::SDL2)
set_target_properties(pz_web_empty_page PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench-empty"
  OUTPUT_NAME pizzaiolo SUFFIX ".js")
target_link_options(pz_web_empty_page PRIVATE -sENVIRONMENT=web -sASYNCIFY=1 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864 -sDYNAMIC_EXECUTION=0 "SHELL:-sEXPORTED_RUNTIME_METHODS=FS" -lGL
  "@${CMAKE_BINARY_DIR}/web-link.rsp")
foreach(f index.html pizzaiolo-shell.js)
  configure_file("${CMAKE_SOURCE_DIR}/web/${f}" "${CMAKE_BINARY_DIR}/bench-empty/${f}" COPYONLY)
endforeach()
