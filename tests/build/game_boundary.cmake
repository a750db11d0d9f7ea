# A game file cannot include SDL, Box2D, JSON, X11, the engine's internal
# headers or the app's.
# Compiles small files with the very command the build compiles a game file
# with (from compile_commands.json): every public engine header must compile,
# and each walled-off header must fail, naming itself (so a probe cannot pass
# for a wrong reason such as a broken command line).
#   cmake -DBUILD_DIR=<build> -DSOURCE_DIR=<sources> -DGAME_FILE=<a pzgame .cpp> -P game_boundary.cmake
foreach(v BUILD_DIR SOURCE_DIR GAME_FILE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()

file(READ "${BUILD_DIR}/compile_commands.json" db)
string(JSON count LENGTH "${db}")
math(EXPR last "${count} - 1")
set(command "")
foreach(i RANGE ${last})
  string(JSON file GET "${db}" ${i} file)
  if(file STREQUAL GAME_FILE)
    string(JSON command GET "${db}" ${i} command)
    string(JSON workdir GET "${db}" ${i} directory)
    break()
  endif()
endforeach()
if(command STREQUAL "")
  message(FATAL_ERROR "compile_commands.json has no command for ${GAME_FILE}")
endif()

# The game file's command without its source and object: what a probe gets.
separate_arguments(words UNIX_COMMAND "${command}")
set(compile)
set(skip FALSE)
foreach(w IN LISTS words)
  if(skip)
    set(skip FALSE)
  elseif(w STREQUAL "-o" OR w STREQUAL "-c")
    set(skip TRUE)
  else()
    list(APPEND compile "${w}")
  endif()
endforeach()
list(APPEND compile -fsyntax-only)

set(probes "${BUILD_DIR}/tests/build")
file(MAKE_DIRECTORY "${probes}")
set(failures "")

function(probe name text)
  file(WRITE "${probes}/${name}.cpp" "${text}\nint main() { return 0; }\n")
  execute_process(COMMAND ${compile} "${probes}/${name}.cpp" WORKING_DIRECTORY "${workdir}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(rc ${rc} PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The control: every public engine header, as a game file sees them.
file(GLOB public RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/platform/*.h")
set(text "")
foreach(h IN LISTS public)
  string(APPEND text "#include \"${h}\"\n")
endforeach()
probe(public "${text}")
if(NOT rc EQUAL 0)
  string(APPEND failures "the engine's public headers do not compile as a game file sees them:\n${out}\n")
endif()

# The walled-off headers: each on its own, each must fail on itself.
file(GLOB internal RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/platform/internal/*.h")
set(walled <SDL.h> <SDL_image.h> <SDL_ttf.h> <SDL_mixer.h> <SDL2/SDL.h> <box2d/box2d.h> <box2d/b2_body.h>
  <nlohmann/json.hpp> <nlohmann/json_fwd.hpp> <X11/Xlib.h> "app/window.h" "app/scenario.h" "app/app.h")
foreach(h IN LISTS internal)
  list(APPEND walled "\"${h}\"")
endforeach()
set(n 0)
foreach(h IN LISTS walled)
  math(EXPR n "${n} + 1")
  probe(walled_${n} "#include ${h}")
  string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" bare "${h}")
  string(FIND "${out}" "${bare}" named)
  if(rc EQUAL 0)
    string(APPEND failures "a game file can include ${h}\n")
  elseif(named EQUAL -1)
    string(APPEND failures "including ${h} fails, but not on ${h}:\n${out}\n")
  else()
    message(STATUS "walled off: ${h}")
  endif()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
