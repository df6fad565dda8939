#pragma once
#include <png.h>  // a backend file: no fault
