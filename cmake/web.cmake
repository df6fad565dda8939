# The browser edition (emscripten): kuoppa and vallimo built with the same sources and the same
# sdl backend as natively, and the static site around them in KUOPPALA_SITE_DIR:
#   index.html             the landing page
#   kuoppa.html/.js/.wasm  the game;  vallimo.html/.js/.wasm  the editor
#   site.js, site.css      the pages' own script (waits, file list, scaling) and style
#   storage.js             the working folder in IndexedDB (on emscripten's FS internals)
#   tarkistin.js/.wasm     the course checker, run in a worker by checker.js and
#                          checker_worker.js from the file list's "Tarkista" buttons
#   touch.js, touch.css    on-screen keys, the typing field and touch on the picture
#   online.js              online play: web/online.js bundled with @nats-io/nats-core (npm,
#                          pinned by web/npm/package-lock.json) at build time
#   data/                  the shipped files, seeded into each browser's persistent folder
#   offline.js, service-worker.js, manifest.webmanifest, icon-*.png
#                          the site kept for use without a network, and installable
# Each file that compresses gets a .gz and a .br beside it, for the server (tools/web/serve.sh).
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
    "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','addRunDependency','removeRunDependency','UTF8ToString']"
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library_functions.json)
foreach(program kuoppa vallimo)
  set_target_properties(${program} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${site})
  target_link_options(${program} PRIVATE ${web_link_options})
  configure_file(${CMAKE_SOURCE_DIR}/web/program.html.in ${site}/${program}.html @ONLY)
endforeach()
# The course checker as a worker module, and the page scripts that run it from the file list.
set_target_properties(tarkistin PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${site})
foreach(page index.html storage.js site.js site.css offline.js manifest.webmanifest checker.js
             checker_worker.js touch.js touch.css)
  configure_file(${CMAKE_SOURCE_DIR}/web/${page} ${site}/${page} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/docs/title.png ${site}/title.png COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${site}/LICENSE.txt COPYONLY)

# The page's broker client: @nats-io/nats-core (the NATS client of nats.js) and the bundler, as
# the lock file pins them, installed into the build tree; web/online.js bundled with it into one
# minified script, for ES2022: online play needs Ed25519 in WebCrypto, which came to browsers
# years after it.
find_program(KUOPPALA_NPM npm REQUIRED)
set(npm_dir ${CMAKE_BINARY_DIR}/npm)
add_custom_command(
  OUTPUT ${npm_dir}/node_modules/.package-lock.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${npm_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/npm/package.json
          ${CMAKE_SOURCE_DIR}/web/npm/package-lock.json ${npm_dir}
  COMMAND ${KUOPPALA_NPM} ci --prefix ${npm_dir} --no-audit --no-fund --loglevel=error
  DEPENDS ${CMAKE_SOURCE_DIR}/web/npm/package.json ${CMAKE_SOURCE_DIR}/web/npm/package-lock.json
  COMMENT "Installing @nats-io/nats-core and esbuild as web/npm/package-lock.json pins them")
add_custom_command(
  OUTPUT ${site}/online.js
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${npm_dir}/node_modules
          ${npm_dir}/node_modules/.bin/esbuild ${CMAKE_SOURCE_DIR}/web/online.js --bundle --minify
          --format=iife --target=es2022 --log-level=warning
          --outfile=${site}/online.js
  DEPENDS ${CMAKE_SOURCE_DIR}/web/online.js ${npm_dir}/node_modules/.package-lock.json
  COMMENT "Bundling the page's online client")
add_custom_target(online_bundle DEPENDS ${site}/online.js)

# The icons, drawn by the native build (its site_icons target).
set(KUOPPALA_WEB_ICON_DIR "${KUOPPALA_WEB_DATA_DIR}/../desktop/site" CACHE PATH
    "Where a native build drew the site's icons")
foreach(size 32 192 512)
  if(NOT EXISTS ${KUOPPALA_WEB_ICON_DIR}/icon-${size}.png)
    message(FATAL_ERROR "${KUOPPALA_WEB_ICON_DIR} has no icon-${size}.png: build site_icons natively")
  endif()
  configure_file(${KUOPPALA_WEB_ICON_DIR}/icon-${size}.png ${site}/icon-${size}.png COPYONLY)
endforeach()

# The game's record over a table of strokes, run by node, compared with the native build's.
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/determinism ${CMAKE_BINARY_DIR}/determinism)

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

# Once the programs and the checker are linked: the service worker with the site's files and
# version, and the compressed copies (a copy made before its file's new link would be kept,
# stale until the next build, as newer than the file it was made from).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(site ALL
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/web/finish_site.py ${site}
            ${CMAKE_SOURCE_DIR}/web/service-worker.js
    COMMENT "Finishing the site: its service worker and compressed files")
add_dependencies(site kuoppa vallimo tarkistin online_bundle)
