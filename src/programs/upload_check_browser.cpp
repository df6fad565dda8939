// The page's check of an uploaded file, in both programs built for the browser: a course half
// is read as the game reads it, so that a broken one is refused before it is stored. The page
// writes the upload to /kuoppala-upload/half (outside the working folder) and calls this while
// the program waits, directly: the program is suspended, so emscripten's ccall would take the
// call for one that suspends too. The answer is "" or "NUMBER MESSAGE" of the error.
#include <emscripten.h>

#include <string>

#include "course/course_image.h"
#include "system/run_error.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* kuoppala_check_upload(int lower) {
    static std::string problem;
    problem.clear();
    try {
        kuoppala::check_course_half("/kuoppala-upload/half", lower != 0);
    } catch (const kuoppala::RunError& failure) {
        problem = std::to_string(failure.number) + " " + failure.what();
    }
    return problem.c_str();
}
