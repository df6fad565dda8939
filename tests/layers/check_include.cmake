# Compiles one #include with exactly the include roots of a layer's library (its own and those
# of the layers it links) and checks the result: a header of the layer or below it compiles, a
# header of a layer above or beside it does not, because that layer's root is not there.
# cmake -DCXX=compiler -DROOTS=dir|dir... -DHEADER=folder/name.h -DEXPECT=compiles|fails
#       -DWORK=scratch_dir -P check_include.cmake
string(REPLACE "|" ";" roots "${ROOTS}")
set(flags)
foreach(root ${roots})
  list(APPEND flags -I${root})
endforeach()
file(MAKE_DIRECTORY ${WORK})
string(MAKE_C_IDENTIFIER "${HEADER}" name)
set(source ${WORK}/${name}.cpp)
file(WRITE ${source} "#include \"${HEADER}\"\n")
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${source}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(EXPECT STREQUAL "compiles" AND NOT status EQUAL 0)
  message(FATAL_ERROR "${HEADER} did not compile with the roots ${ROOTS}:\n${errors}")
elseif(EXPECT STREQUAL "fails")
  if(status EQUAL 0)
    message(FATAL_ERROR "${HEADER} compiled with the roots ${ROOTS}, which must not see it")
  endif()
  if(NOT errors MATCHES "${HEADER}: No such file")
    message(FATAL_ERROR "${HEADER} failed for another reason than not being found:\n${errors}")
  endif()
endif()
