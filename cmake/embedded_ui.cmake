# The interface bundle: Vite builds ui/ into the build tree, then the generator
# packs the built files, Brotli-compressed, into a C++ source that defines
# depot::embedded_files(). With DEPOTONE_UI off a one-line placeholder page is
# packed instead (no Node.js needed).
set(DEPOTONE_UI_GENERATED ${CMAKE_BINARY_DIR}/generated/embedded_ui.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)

if(DEPOTONE_UI)
  find_program(NPM_EXECUTABLE npm REQUIRED)
  set(DEPOTONE_UI_OUT ${CMAKE_BINARY_DIR}/ui-dist)
  set(ui_root ${PROJECT_SOURCE_DIR}/ui)
  # Sources of the bundle: every script, stylesheet, JSON and SVG file outside node_modules,
  # the build output and the tests, plus the files that steer the build.
  # node_modules is never walked (it is large and scanned on every build).
  file(GLOB ui_entries CONFIGURE_DEPENDS LIST_DIRECTORIES true ${ui_root}/*)
  set(ui_sources)
  foreach(entry ${ui_entries})
    get_filename_component(entry_name ${entry} NAME)
    if(IS_DIRECTORY ${entry})
      if(entry_name MATCHES "^(node_modules|dist|e2e|tests)$")
        continue()
      endif()
      file(GLOB_RECURSE entry_sources CONFIGURE_DEPENDS
        ${entry}/*.ts ${entry}/*.tsx ${entry}/*.css ${entry}/*.json ${entry}/*.svg)
      list(APPEND ui_sources ${entry_sources})
    elseif(entry_name MATCHES "\\.(ts|tsx|css)$")
      list(APPEND ui_sources ${entry})
    endif()
  endforeach()
  list(FILTER ui_sources EXCLUDE REGEX "\\.test\\.tsx?$")
  list(APPEND ui_sources ${ui_root}/index.html ${ui_root}/vite.config.ts ${ui_root}/package-lock.json
       ${ui_root}/package.json ${ui_root}/tsconfig.json ${ui_root}/branding/stock.svg)
  list(REMOVE_DUPLICATES ui_sources)
  set(ui_stamp ${DEPOTONE_UI_OUT}/.built)
  add_custom_command(OUTPUT ${ui_stamp}
    COMMAND ${CMAKE_COMMAND} -E env DEPOTONE_UI_OUT=${DEPOTONE_UI_OUT} ${NPM_EXECUTABLE} run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch ${ui_stamp}
    WORKING_DIRECTORY ${ui_root}
    DEPENDS ${ui_sources}
    COMMENT "Building the interface bundle (npm run build)"
    VERBATIM)
else()
  set(DEPOTONE_UI_OUT ${CMAKE_BINARY_DIR}/ui-placeholder)
  set(ui_stamp ${DEPOTONE_UI_OUT}/index.html)
  file(WRITE ${ui_stamp}
    "<!doctype html><html lang=\"fr\"><head><meta charset=\"UTF-8\"><title>Korvel Depot One</title></head>"
    "<body><div id=\"root\"><p>Korvel Depot One</p></div></body></html>\n")
endif()

add_custom_command(OUTPUT ${DEPOTONE_UI_GENERATED}
  COMMAND depotone-embed-files ${DEPOTONE_UI_GENERATED} ${DEPOTONE_UI_OUT}
  DEPENDS depotone-embed-files ${ui_stamp}
  COMMENT "Packing the interface files"
  VERBATIM)
add_library(depotone_embedded_ui STATIC ${DEPOTONE_UI_GENERATED})
target_link_libraries(depotone_embedded_ui PUBLIC depotone_core)
