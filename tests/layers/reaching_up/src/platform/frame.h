// The neutral core reaching into a backend.
#pragma once
#include "platform/sdl/window.h"
