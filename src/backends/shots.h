// The shots of a Frame as files, for the devices' scripts and the tools, and the text a program
// leaves on standard output: built on the pure rendering of platform/frame_render.h, with
// libpng where the build has it.
#pragma once
#include <string>

#include "platform/frame.h"

namespace kuoppala {

// Shots: ".png" an 8-bit indexed PNG of render_indexed with the 16-colour palette; ".txt" the
// character grid as UTF-8 lines. Throws std::runtime_error when the file cannot be written.
void write_shot(const Frame& frame, const std::string& path);

// A shot a script asks for: a shot only watches the program, so one that cannot be written is
// reported on standard error and the program goes on as it would without it.
void write_script_shot(const Frame& frame, const std::string& path);

// What every device does when the program ends: a program that ends on the character screen
// leaves that screen's text on standard output; a graphics screen leaves nothing.
void print_final_text_screen(const Frame& frame);

}  // namespace kuoppala
