// The game may make its device: no fault.
#pragma once
#include "platform/device_factory.h"
#include "course/lists.h"
#include <png.h>
