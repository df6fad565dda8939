# The shipped course lists and the courses they name, in the order of the lists, each course
# once: KUOPPALA_COURSE_LISTS and KUOPPALA_COURSE_NAMES, for the native build (which draws the
# courses and installs them) and the browser edition (which carries them on its site).
# The lists are the data files beside kuoppa.dat (the distribution copies the same glob).
file(GLOB KUOPPALA_COURSE_LISTS RELATIVE ${CMAKE_SOURCE_DIR}/data CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/data/*.dat)
list(REMOVE_ITEM KUOPPALA_COURSE_LISTS kuoppa.dat)
set(KUOPPALA_COURSE_NAMES)
foreach(list_file ${KUOPPALA_COURSE_LISTS})
  file(STRINGS ${CMAKE_SOURCE_DIR}/data/${list_file} kuoppala_course_lines)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/data/${list_file})
  foreach(line ${kuoppala_course_lines})
    string(STRIP "${line}" name)
    if(name STREQUAL "")
      continue()
    endif()
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/data/courses/${name}.txt)
      message(FATAL_ERROR
              "data/${list_file} lists ${name}, but data/courses/${name}.txt is missing")
    endif()
    # A course in several lists is drawn once.
    if(NOT name IN_LIST KUOPPALA_COURSE_NAMES)
      list(APPEND KUOPPALA_COURSE_NAMES ${name})
    endif()
  endforeach()
endforeach()

# Every shipped data file of the distribution directory: the start-up data, the lists, the
# pictures and the courses.
set(KUOPPALA_SHIPPED_FILES kuoppa.dat ${KUOPPALA_COURSE_LISTS} kuva.001 kuva.002 kuva.003 kuva.004)
foreach(name ${KUOPPALA_COURSE_NAMES})
  list(APPEND KUOPPALA_SHIPPED_FILES ${name}.kv2 ${name}.kv1)
endforeach()
