# The browser edition (emscripten): kuoppa and vallimo built with the same sources and the same
# sdl backend as natively, and the static site around them in KUOPPALA_SITE_DIR:
#   index.html             the landing page
#   kuoppa.html/.js/.wasm  the game;  vallimo.html/.js/.wasm  the editor
#   site.js, site.css      the pages' own script (waits, files, scaling) and style
#   touch.js, touch.css    on-screen keys, the typing field and touch on the picture
#   data/                  the shipped files, seeded into each browser's persistent folder
# The shipped data comes from a native build's distribution directory (KUOPPALA_WEB_DATA_DIR),
# where the native tools drew the pictures and the courses.
set(KUOPPALA_WEB_DATA_DIR "" CACHE PATH "A native build's distribution directory")
if(NOT EXISTS "${KUOPPALA_WEB_DATA_DIR}/kuoppa.dat")
  message(FATAL_ERROR "KUOPPALA_WEB_DATA_DIR must name a native build's dist directory")
endif()
set(KUOPPALA_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the site is built")
set(site ${KUOPPALA_SITE_DIR})
file(MAKE_DIRECTORY ${site}/data)

# What SDL's audio on Web Audio needs from the runtime, given as a file: the names start with
# a dollar sign, which no generator passes through unharmed.
file(WRITE ${CMAKE_BINARY_DIR}/library_functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set(web_link_options
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH
    -sENVIRONMENT=web -sFORCE_FILESYSTEM -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','addRunDependency','removeRunDependency']"
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library_functions.json)
foreach(program kuoppa vallimo)
  set_target_properties(${program} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${site})
  target_link_options(${program} PRIVATE ${web_link_options})
  configure_file(${CMAKE_SOURCE_DIR}/web/program.html.in ${site}/${program}.html @ONLY)
endforeach()
foreach(page index.html site.js site.css touch.js touch.css)
  configure_file(${CMAKE_SOURCE_DIR}/web/${page} ${site}/${page} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/docs/title.png ${site}/title.png COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${site}/LICENSE.txt COPYONLY)

# The shipped files: the start-up data, the course lists, the pictures, and the courses the
# lists name (never what someone played or drew in the distribution directory), with a list of
# their names that the pages read (data/files.txt).
include(${CMAKE_SOURCE_DIR}/cmake/shipped_courses.cmake)
set(manifest "")
foreach(name ${KUOPPALA_SHIPPED_FILES})
  if(NOT EXISTS ${KUOPPALA_WEB_DATA_DIR}/${name})
    message(FATAL_ERROR "${KUOPPALA_WEB_DATA_DIR} has no ${name}: build the native distribution first")
  endif()
  configure_file(${KUOPPALA_WEB_DATA_DIR}/${name} ${site}/data/${name} COPYONLY)
  string(APPEND manifest "${name}\n")
endforeach()
file(WRITE ${site}/data/files.txt "${manifest}")
