#pragma once
#include "platform/frame.h"
