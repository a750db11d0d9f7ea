# Game code never includes SDL, Box2D, JSON, X11, the engine's internal headers
# or the app's (the window, the scenario runner: the layer above the game).
# The engine links those libraries PRIVATE, so their own include folders are
# its alone; but SDL2/, box2d/ and nlohmann/ also sit in the system's include
# folder, where any file finds them. The game library therefore sees, first, a
# stand-in of each such header that stops the build and says where the code
# belongs. (tests/build/game_boundary.cmake proves it.)
set(PZ_BOUNDARY_DIR "${CMAKE_BINARY_DIR}/game-boundary")

set(pz_walled_off)
foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  foreach(lib SDL2 box2d nlohmann X11)
    if(IS_DIRECTORY "${dir}/${lib}")
      file(GLOB_RECURSE headers RELATIVE "${dir}" "${dir}/${lib}/*")
      list(APPEND pz_walled_off ${headers})
    endif()
  endforeach()
endforeach()
file(GLOB pz_internal RELATIVE "${CMAKE_SOURCE_DIR}/src" CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/src/platform/internal/*.h")
file(GLOB pz_app_headers RELATIVE "${CMAKE_SOURCE_DIR}/src" CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/*.h")

foreach(h IN LISTS pz_walled_off)
  # CONFIGURE writes only what changed: a reconfigure rebuilds nothing.
  file(CONFIGURE OUTPUT "${PZ_BOUNDARY_DIR}/${h}" CONTENT
    "#error \"<${h}> is the engine's: game code reaches SDL, Box2D and JSON through src/platform's headers\"\n")
endforeach()
foreach(h IN LISTS pz_internal)
  file(CONFIGURE OUTPUT "${PZ_BOUNDARY_DIR}/${h}" CONTENT
    "#error \"${h} is internal to the engine: game code uses the headers of src/platform\"\n")
endforeach()

foreach(h IN LISTS pz_app_headers)
  file(CONFIGURE OUTPUT "${PZ_BOUNDARY_DIR}/${h}" CONTENT
    "#error \"${h} is the app's, the layer above the game: the game reaches it through services and observers\"\n")
endforeach()

target_include_directories(pzgame BEFORE PRIVATE "${PZ_BOUNDARY_DIR}")
