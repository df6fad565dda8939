#include "platform/sdl/window.h"
