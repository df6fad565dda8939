// The error number of a failing operation, for tests of the run errors that the screen
// services, the course files and the game raise; builds on RunError alone.
#pragma once
#include "system/run_error.h"

namespace kuoppala::testing {

// The number of the RunError that `operation` throws; 0 when it throws none.
inline int error_of(auto&& operation) {
    try {
        operation();
    } catch (const RunError& failure) {
        return failure.number;
    }
    return 0;
}

}  // namespace kuoppala::testing
