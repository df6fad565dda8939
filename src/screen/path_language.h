// The turtle path language: moves U D L R E F G H, M, the B and N prefixes, C, S and TA, with
// scale, rotation and a fractional position kept in the Screen's PathState between calls.
#pragma once
#include <string_view>

#include "screen/screen.h"

namespace kuoppala {

void draw_path(Screen& screen, std::string_view path);

}  // namespace kuoppala
