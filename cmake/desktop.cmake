# Desktop integration, installed with the programs: the icon in three sizes (drawn at build time
# by make_pictures) in the hicolor theme, the desktop entries of the game and the editor, the
# AppStream metainfo of the game and the manual pages in section 6.
include(GNUInstallDirs)

set(KUOPPALA_APP_ID "fi.kuoppala.Kuoppala" CACHE STRING
    "The AppStream component id (reverse DNS of the project's address)")
set(KUOPPALA_HOMEPAGE "https://kuoppala.fi" CACHE STRING "The project's web address")
set(KUOPPALA_SCREENSHOT_URL "${KUOPPALA_HOMEPAGE}/kuvat" CACHE STRING
    "Where the screenshots of docs/ (title.png, play.png, standings.png, editor.png) are published")

set(kuoppala_desktop_dir ${CMAKE_BINARY_DIR}/desktop)
file(MAKE_DIRECTORY ${kuoppala_desktop_dir})

# The icon, drawn afresh at each size.
set(kuoppala_icons)
foreach(size 48 128 256)
  set(icon ${kuoppala_desktop_dir}/icons/${size}x${size}/kuoppala.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kuoppala_desktop_dir}/icons/${size}x${size}
    COMMAND make_pictures --icon ${size} ${icon}
    DEPENDS make_pictures
    COMMENT "Drawing the ${size} px icon")
  list(APPEND kuoppala_icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The browser edition's icons (its favicon and the web app's two), drawn here where the native
# tool runs, and taken from here by the site's build.
set(kuoppala_site_icons)
foreach(size 32 192 512)
  set(icon ${kuoppala_desktop_dir}/site/icon-${size}.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kuoppala_desktop_dir}/site
    COMMAND make_pictures --icon ${size} ${icon}
    DEPENDS make_pictures
    COMMENT "Drawing the ${size} px icon of the site")
  list(APPEND kuoppala_site_icons ${icon})
endforeach()
add_custom_target(site_icons DEPENDS ${kuoppala_site_icons})

# Manual pages, compressed as Debian wants them (-n: the same bytes at every build).
set(kuoppala_manuals)
foreach(page kuoppa vallimo tarkistin kuoppaverkko kuoppala)
  set(source ${CMAKE_SOURCE_DIR}/docs/man/${page}.6)
  set(compressed ${kuoppala_desktop_dir}/man/${page}.6.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kuoppala_desktop_dir}/man
    COMMAND gzip -9 -n -c ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${page}(6)")
  list(APPEND kuoppala_manuals ${compressed})
endforeach()
install(FILES ${kuoppala_manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

configure_file(${CMAKE_SOURCE_DIR}/tools/launcher/kuoppala.metainfo.xml.in
               ${kuoppala_desktop_dir}/${KUOPPALA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${kuoppala_desktop_dir}/${KUOPPALA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

add_custom_target(desktop_files ALL DEPENDS ${kuoppala_icons} ${kuoppala_manuals})

# The desktop entries start the launcher by its full path, known only when installing: a
# --prefix given to cmake --install (or the package's /usr) is where it is. Each is written
# straight into the installation, so installs to two prefixes at once do not mix.
install(CODE "
  set(KUOPPALA_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kuoppala\")
  set(entries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  foreach(entry kuoppala kuoppala-vallimo)
    message(STATUS \"Installing: \${entries}/\${entry}.desktop\")
    configure_file(\"${CMAKE_SOURCE_DIR}/tools/launcher/\${entry}.desktop.in\"
                   \"\${entries}/\${entry}.desktop\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entries}/\${entry}.desktop\")
  endforeach()
")
