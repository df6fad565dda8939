/*
 * Maps the error numbers of the run-error header to their message texts. RunError's constructor
 * calls this to fill its what() text, so the function must return for every number and never raise
 * an error itself.
 */
#include "system/run_error.h"

namespace kuoppala {

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* error_message(int number) {
    // clang-format off
    switch (number) {
        case error::illegal_function_call: return "Illegal function call";
        case error::overflow: return "Overflow";
        case error::out_of_memory: return "Out of memory";
        case error::subscript_out_of_range: return "Subscript out of range";
        case error::bad_file_name_or_number: return "Bad file name or number";
        case error::file_not_found: return "File not found";
        case error::bad_file_mode: return "Bad file mode";
        case error::device_io_error: return "Device I/O error";
        case error::disk_full: return "Disk full";
        case error::input_past_end: return "Input past end of file";
        case error::bad_file_name: return "Bad file name";
        case error::permission_denied: return "Permission denied";
        case error::disk_not_ready: return "Disk not ready";
        case error::disk_media_error: return "Disk-media error";
        case error::path_file_access_error: return "Path/File access error";
        case error::path_not_found: return "Path not found";
        // Numbers without a constant, such as 51, end here.
        default: return "Unprintable error";
    }
    // clang-format on
}

}  // namespace kuoppala
