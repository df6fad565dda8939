# The shipped courses. Each course NAME listed in one of the shipped course lists (radat.dat, the
# default round of the first nine; toinen.dat, the second nine; kaikki.dat, all eighteen) has its
# source in data/courses/NAME.txt: an input script for the editor that draws the course with the
# editor's own tools and saves it under NAME. The build runs the real vallimo headless on each
# script in a scratch directory and copies the pair NAME.kv2 / NAME.kv1 into the distribution,
# so the shipped courses and the editor can never disagree. The course checker tarkistin is
# built into the distribution beside the other programs.
#
# Run as a script (cmake -P) this file makes one course:
#   -DVALLIMO=program -DSCRIPT=file -DNAME=course -DWORK=scratch_dir -DDEST=dist_dir

if(CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
  # A fixed clock makes the speckled fills, which draw random numbers, the same at every build.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env KUOPPALA_DEVICE=headless KUOPPALA_INPUT=${SCRIPT}
            "KUOPPALA_CLOCK=2000-01-01 12:00:00" ${VALLIMO}
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "vallimo ended with status ${status} on ${SCRIPT}:\n${output}")
  endif()
  foreach(extension kv2 kv1)
    if(NOT EXISTS ${WORK}/${NAME}.${extension})
      message(FATAL_ERROR "${SCRIPT} did not save the course ${NAME} (${NAME}.${extension})")
    endif()
    file(COPY_FILE ${WORK}/${NAME}.${extension} ${DEST}/${NAME}.${extension} ONLY_IF_DIFFERENT)
  endforeach()
  return()
endif()

include(${CMAKE_SOURCE_DIR}/cmake/shipped_courses.cmake)
set(kuoppala_course_files)
foreach(name ${KUOPPALA_COURSE_NAMES})
  set(script ${CMAKE_SOURCE_DIR}/data/courses/${name}.txt)
  set(outputs ${KUOPPALA_DIST_DIR}/${name}.kv2 ${KUOPPALA_DIST_DIR}/${name}.kv1)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -DVALLIMO=$<TARGET_FILE:vallimo> -DSCRIPT=${script} -DNAME=${name}
            -DWORK=${CMAKE_BINARY_DIR}/courses/${name} -DDEST=${KUOPPALA_DIST_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/courses.cmake
    DEPENDS vallimo ${script} ${CMAKE_SOURCE_DIR}/cmake/courses.cmake
    COMMENT "Drawing the course ${name} with vallimo"
    VERBATIM)
  list(APPEND kuoppala_course_files ${outputs})
endforeach()
add_custom_target(courses ALL DEPENDS ${kuoppala_course_files})

set_target_properties(tarkistin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KUOPPALA_DIST_DIR})
add_dependencies(distribution courses tarkistin)
