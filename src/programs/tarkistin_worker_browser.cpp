// The checker in browser workers: the page's worker script writes a course's two files into
// the module's own folder and calls check_course; the report, the same text tarkistin prints,
// and the picture of --kuva (640 x 480 colour indices) are then read back. Progress goes to the
// page before each stroke's rolls. With helpers (workers of their own that called load_helper
// on the same course), each stroke's rolls are shared out: the helpers roll their parts with
// roll_part while this worker rolls the first part, then their results are copied in.
#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "checker/course_view.h"
#include "checker/picture.h"
#include "checker/report.h"
#include "checker/search.h"
#include "system/run_error.h"

using namespace kuoppala;
using namespace kuoppala::checker;

// The helpers' results are copied in word by word: five 32-bit words a stroke.
static_assert(sizeof(StrokeResult) == 20 && std::is_trivially_copyable_v<StrokeResult>);
static_assert(sizeof(TrackPoint) == 8);

namespace {

std::string report;
Frame picture;
std::unique_ptr<CourseView> helper_view;

}  // namespace

EM_JS(void, post_progress, (int stroke, int positions),
      { postMessage({progress : {stroke : stroke, positions : positions}}); });

// Sends the positions to the helpers, each to roll its own part of the strokes; returns at
// once.
EM_JS(void, start_helpers, (const TrackPoint* from, int count),
      { Module.kuoppalaStartHelpers(from, count); });

// Waits for the helpers' parts and copies them into `results`.
EM_ASYNC_JS(void, finish_helpers, (StrokeResult * results),
            { await Module.kuoppalaFinishHelpers(results); });

// 0 the course passes, 1 it does not, 2 it cannot be read or checked (the report is then the
// message tarkistin would give). `own_strokes`: how many of each position's strokes this worker
// rolls itself, the helpers the rest (all of them: no helpers).
extern "C" EMSCRIPTEN_KEEPALIVE int check_course(const char* name, int own_strokes) {
    report.clear();
    picture = Frame{};
    try {
        const CourseView view = load_course_view(name);
        SearchOptions options;
        options.threads = 1;
        options.on_stroke = [](int stroke, int positions) { post_progress(stroke, positions); };
        if (own_strokes < strokes_per_position) {
            options.roll = [&](const std::vector<TrackPoint>& from,
                               std::vector<StrokeResult>& results) {
                start_helpers(from.data(), int(from.size()));
                std::vector<StrokeResult> own(from.size() * std::size_t(own_strokes));
                roll_strokes(view, from, 0, own_strokes, own.data());
                for (std::size_t f = 0; f < from.size(); ++f)
                    for (int s = 0; s < own_strokes; ++s)
                        results[f * strokes_per_position + std::size_t(s)] =
                            own[f * std::size_t(own_strokes) + std::size_t(s)];
                finish_helpers(results.data());
            };
        }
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

extern "C" EMSCRIPTEN_KEEPALIVE const char* check_report() {
    return report.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* check_picture() {
    return picture.pixels.data();
}

// A helper: the course's view, built once; 0 when it cannot be read.
extern "C" EMSCRIPTEN_KEEPALIVE int load_helper(const char* name) {
    try {
        helper_view = std::make_unique<CourseView>(load_course_view(name));
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

// A helper's part: the strokes first..last-1 from `count` positions into `out`.
extern "C" EMSCRIPTEN_KEEPALIVE void roll_part(const TrackPoint* from, int count, int first,
                                               int last, StrokeResult* out) {
    const std::vector<TrackPoint> positions(from, from + count);
    roll_strokes(*helper_view, positions, first, last, out);
}
