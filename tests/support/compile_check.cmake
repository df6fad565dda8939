# Compiles one C++ source (syntax only) and checks the outcome: EXPECT=compiles, or
# EXPECT=fails with the compiler's errors matching REASON, so that the failure is the one the
# test means and no other. SOURCE is the file; with HEADER instead, a file of that one #include
# is written into WORK and compiled.
# cmake -DCXX=compiler -DFLAGS=flag|flag... -DEXPECT=compiles|fails [-DREASON=regex]
#       (-DSOURCE=file.cpp | -DHEADER=folder/name.h -DWORK=scratch_dir) -P compile_check.cmake
string(REPLACE "|" ";" flags "${FLAGS}")
if(HEADER)
  file(MAKE_DIRECTORY ${WORK})
  string(MAKE_C_IDENTIFIER "${HEADER}" name)
  set(SOURCE ${WORK}/${name}.cpp)
  file(WRITE ${SOURCE} "#include \"${HEADER}\"\n")
  set(what "${HEADER}")
else()
  set(what "${SOURCE}")
endif()
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${SOURCE}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(EXPECT STREQUAL "compiles")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} did not compile with ${FLAGS}:\n${errors}")
  endif()
elseif(EXPECT STREQUAL "fails")
  if(status EQUAL 0)
    message(FATAL_ERROR "${what} compiled with ${FLAGS}, which must not let it")
  endif()
  if(NOT errors MATCHES "${REASON}")
    message(FATAL_ERROR "${what} failed for another reason than '${REASON}':\n${errors}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is '${EXPECT}'; it must be compiles or fails")
endif()
