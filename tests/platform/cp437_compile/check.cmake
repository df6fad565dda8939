# A program text with a character outside code page 437 stops the compilation, naming why; the
# same text with a glyph compiles, so the failure is the character's and no other.
# cmake -DCXX=compiler -DSOURCE_DIR=src -DTEXT=text.cpp -P check.cmake
set(command ${CXX} -std=c++20 -fsyntax-only -I${SOURCE_DIR} ${TEXT})
execute_process(COMMAND ${command} RESULT_VARIABLE inside_status ERROR_VARIABLE inside_errors)
if(NOT inside_status EQUAL 0)
  message(FATAL_ERROR "a text of glyphs did not compile:\n${inside_errors}")
endif()
execute_process(COMMAND ${command} -DOUTSIDE RESULT_VARIABLE outside_status
                ERROR_VARIABLE outside_errors)
if(outside_status EQUAL 0)
  message(FATAL_ERROR "a text with a character outside code page 437 compiled")
endif()
if(NOT outside_errors MATCHES "text_has_a_character_outside_code_page_437")
  message(FATAL_ERROR "the compilation failed for another reason:\n${outside_errors}")
endif()
