// A screen file that uses the game, SDL and a relative path into the course layer.
#include "screen/fine.h"
#include "platform/frame.h"
#include "game/stages.h"
#include <SDL.h>
#include "../course/lists.h"
