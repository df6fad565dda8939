# Installation (cmake --install): the programs (the online game kuoppaverkko too), the launcher `kuoppala` that gives each
# user a working directory of their own and the shipped data (start-up data, course lists,
# pictures, courses); cmake/desktop.cmake adds the desktop files and manuals.
include(GNUInstallDirs)

set(KUOPPALA_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/kuoppala)
# The launcher finds the data relative to itself, so a relocated prefix keeps working.
file(RELATIVE_PATH KUOPPALA_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${KUOPPALA_INSTALL_DATA_DIR})
configure_file(${CMAKE_SOURCE_DIR}/tools/launcher/kuoppala ${CMAKE_BINARY_DIR}/launcher/kuoppala
               @ONLY)

install(TARGETS kuoppa vallimo tarkistin kuoppaverkko RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/kuoppala DESTINATION ${CMAKE_INSTALL_BINDIR})

# Exactly the shipped files: a distribution directory that someone has played or drawn in
# also holds their statistics and courses, which stay out of the installation.
set(kuoppala_install_data ${KUOPPALA_SHIPPED_FILES})
list(TRANSFORM kuoppala_install_data PREPEND ${KUOPPALA_DIST_DIR}/)
install(FILES ${kuoppala_install_data} DESTINATION ${KUOPPALA_INSTALL_DATA_DIR})

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
