# Turns the PSF1 console font (already unpacked) into a C++ source with the 256 8x16 glyphs.
# Called as: cmake -DPSF=<file.psf> -DOUT=<file.cpp> -P font_to_source.cmake
file(READ ${PSF} hex HEX)
string(SUBSTRING "${hex}" 0 4 magic)
if(NOT magic STREQUAL "3604")
  message(FATAL_ERROR "${PSF} is not a PSF1 font")
endif()
string(SUBSTRING "${hex}" 6 2 charsize)
if(NOT charsize STREQUAL "10")
  message(FATAL_ERROR "${PSF} does not have 16-row glyphs")
endif()
# 256 glyphs of 16 bytes follow the 4-byte header.
string(SUBSTRING "${hex}" 8 8192 glyphs)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${glyphs}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" body "${body}")
file(WRITE ${OUT} "// Generated from the console font at build time; glyph n is code page 437 byte n.\n#include \"platform/font8x16.h\"\nnamespace kuoppala {\nconst std::array<std::uint8_t, 4096> font8x16 = {\n${body}};\n}\n")
