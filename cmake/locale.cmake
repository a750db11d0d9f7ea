# The translations: each po/<lang>.po compiled by msgfmt into the build tree's
# locale/<lang>/pizzaiolo.mo, beside its assets link, as an install's
# share/pizzaiolo/locale lies beside share/pizzaiolo/assets and the web
# page's /locale beside /assets: the game looks beside its asset folder.
find_program(PZ_MSGFMT msgfmt)
if(NOT PZ_MSGFMT)
  message(FATAL_ERROR "msgfmt is missing: install gettext")
endif()
file(GLOB PZ_PO_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/po/*.po")
set(PZ_LOCALE_DIR "${CMAKE_BINARY_DIR}/locale")
set(PZ_MO_FILES)
foreach(po ${PZ_PO_FILES})
  get_filename_component(lang "${po}" NAME_WE)
  set(mo "${PZ_LOCALE_DIR}/${lang}/pizzaiolo.mo")
  add_custom_command(OUTPUT "${mo}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PZ_LOCALE_DIR}/${lang}"
    COMMAND ${PZ_MSGFMT} --check "--output-file=${mo}" "${po}"
    DEPENDS "${po}" VERBATIM)
  list(APPEND PZ_MO_FILES "${mo}")
  install(FILES "${mo}" DESTINATION ${CMAKE_INSTALL_DATADIR}/pizzaiolo/locale/${lang})
endforeach()
add_custom_target(pz_locale ALL DEPENDS ${PZ_MO_FILES})
add_dependencies(pizzaiolo pz_locale)
if(EMSCRIPTEN)
  target_link_options(pizzaiolo PRIVATE "SHELL:--preload-file ${PZ_LOCALE_DIR}@/locale")
  set_property(TARGET pizzaiolo APPEND PROPERTY LINK_DEPENDS ${PZ_MO_FILES})
endif()
if(TARGET pz_tests)
  target_compile_definitions(pz_tests PRIVATE PZ_LOCALE_DIR="${PZ_LOCALE_DIR}")
  add_dependencies(pz_tests pz_locale)
endif()
