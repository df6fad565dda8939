// The checker in a browser worker: the page's worker script writes a course's two files into
// the module's own folder and calls check_course; the report, the same text tarkistin prints,
// and the picture of --kuva (640 x 480 colour indices) are then read back. Progress goes to the
// page before each stroke's rolls. One thread: a worker of its own keeps the page responsive.
#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "course_view.h"
#include "picture.h"
#include "report.h"
#include "screen/run_error.h"
#include "search.h"

using namespace kuoppala;
using namespace kuoppala::checker;

namespace {

std::string report;
Frame picture;

}  // namespace

EM_JS(void, post_progress, (int stroke, int positions), {
    postMessage({progress : {stroke : stroke, positions : positions}});
});

// 0 the course passes, 1 it does not, 2 it cannot be read or checked (the report is then the
// message tarkistin would give).
extern "C" EMSCRIPTEN_KEEPALIVE int check_course(const char* name) {
    report.clear();
    picture = Frame{};
    try {
        const CourseView view = load_course_view(name);
        SearchOptions options;
        options.threads = 1;
        options.on_stroke = [](int stroke, int positions) { post_progress(stroke, positions); };
        const SearchResult result = search_course(view, options);
        report = format_report(view, result);
        picture = draw_check_picture(view, result);
        return course_passes(result) ? 0 : 1;
    } catch (const RunError& e) {
        report = std::string("tarkistin: rataa ") + name + " ei voi lukea: " + e.what() + "\n";
    } catch (const std::bad_alloc&) {
        report = std::string("tarkistin: muisti loppui radan ") + name + " tarkistuksessa\n";
    } catch (const std::exception& e) {
        report = std::string("tarkistin: rataa ") + name + " ei voi tarkistaa: " + e.what() + "\n";
    }
    return 2;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* check_report() { return report.c_str(); }

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* check_picture() {
    return picture.pixels.data();
}
