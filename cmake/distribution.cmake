# The distribution directory ${CMAKE_BINARY_DIR}/dist: the programs (kuoppa, vallimo,
# kuoppaverkko; tarkistin and the courses from courses.cmake), the game's start-up data, its
# pictures (drawn at build time by make_pictures) and the shipped course lists.
# `./kuoppa` started in that directory plays at once.
set(KUOPPALA_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${KUOPPALA_DIST_DIR})

set_target_properties(kuoppa vallimo kuoppaverkko PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${KUOPPALA_DIST_DIR})

set(kuoppala_pictures)
foreach(n 001 002 003 004)
  list(APPEND kuoppala_pictures ${KUOPPALA_DIST_DIR}/kuva.${n})
endforeach()
add_custom_command(
  OUTPUT ${kuoppala_pictures}
  COMMAND make_pictures ${KUOPPALA_DIST_DIR}
  DEPENDS make_pictures
  COMMENT "Drawing the game's pictures")
add_custom_target(pictures ALL DEPENDS ${kuoppala_pictures})

# The shipped data files (kuoppa.dat, and radat.dat once a course list is shipped), copied as
# they are; the glob is checked again at every build, so a newly added list is picked up.
file(GLOB kuoppala_data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.dat)
set(kuoppala_dist_data)
foreach(source ${kuoppala_data_files})
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${KUOPPALA_DIST_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${KUOPPALA_DIST_DIR}/${name}
    DEPENDS ${source}
    COMMENT "Copying ${name} into the distribution")
  list(APPEND kuoppala_dist_data ${KUOPPALA_DIST_DIR}/${name})
endforeach()
add_custom_target(dist_data ALL DEPENDS ${kuoppala_dist_data})

# Everything of the distribution, for whatever runs the programs from it.
add_custom_target(distribution ALL)
add_dependencies(distribution kuoppa vallimo kuoppaverkko pictures dist_data)
