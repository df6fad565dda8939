#pragma once
#include "screen/fine.h"
