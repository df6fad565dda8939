// The one failure type of both programs: an operation that fails raises RunError with the
// number of its kind of failure; the message texts are the system's own.
#pragma once
#include <stdexcept>
#include <string>

namespace kuoppala {

namespace error {
constexpr int illegal_function_call = 5;
constexpr int overflow = 6;
constexpr int out_of_memory = 7;
constexpr int subscript_out_of_range = 9;
constexpr int bad_file_name_or_number = 52;
constexpr int file_not_found = 53;
constexpr int bad_file_mode = 54;
constexpr int device_io_error = 57;
constexpr int disk_full = 61;
constexpr int input_past_end = 62;
constexpr int bad_file_name = 64;
constexpr int permission_denied = 70;
constexpr int disk_not_ready = 71;
constexpr int disk_media_error = 72;
constexpr int path_file_access_error = 75;
constexpr int path_not_found = 76;
}  // namespace error

// The message of an error number ("File not found"); "Unprintable error" for an unknown one.
const char* error_message(int number);

struct RunError : std::runtime_error {
    explicit RunError(int number_) : std::runtime_error(error_message(number_)), number(number_) {}
    int number;
};

[[noreturn]] inline void raise_error(int number) {
    throw RunError(number);
}

}  // namespace kuoppala
