/*
 * Turns a run-time error number into its message text through one switch. The result is a string
 * literal, so it is not null, stays valid for the whole run and must not be freed.
 */
#include "screen/run_error.h"

namespace kuoppala {

const char* error_message(int number) {
    switch (number) {
        case 5: return "Illegal function call";
        case 6: return "Overflow";
        case 7: return "Out of memory";
        case 9: return "Subscript out of range";
        case 52: return "Bad file name or number";
        case 53: return "File not found";
        case 54: return "Bad file mode";
        case 57: return "Device I/O error";
        case 61: return "Disk full";
        case 62: return "Input past end of file";
        case 64: return "Bad file name";
        case 70: return "Permission denied";
        case 71: return "Disk not ready";
        case 72: return "Disk-media error";
        case 75: return "Path/File access error";
        case 76: return "Path not found";
        // Numbers without a case of their own, zero and negatives included, end here.
        default: return "Unprintable error";
    }
}

}  // namespace kuoppala
