// The search for ways to hole the ball: breadth first over the number of strokes from the start,
// every one of the 72 directions x 20 powers from every position kept, positions told apart on a
// small grid and capped per stroke so that a course is checked in seconds. Every stroke rolled
// is also a safety test: none may carry the ball off the course.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "checker/course_view.h"
#include "checker/roller.h"

namespace kuoppala::checker {

struct Stroke {
    float aim_angle = 0;  // 0-355 in steps of 5
    float power = 0;      // 1-20
};

constexpr int directions = 72;
constexpr int powers = 20;
constexpr int strokes_per_position = directions * powers;

struct SearchOptions {
    int max_strokes = 10;            // a turn ends after the tenth stroke
    int min_strokes = 4;             // positions explored this deep even after every hole is found
    int positions_per_stroke = 200;  // positions kept for the next stroke
    int grid_px = 2;                 // positions closer than this count as one
    int threads = 0;                 // 0: one per CPU the process may use
    // Told before each stroke's rolls: the stroke's number and how many positions it starts from.
    std::function<void(int stroke, int positions)> on_stroke;
    // When set, rolls every stroke from every position in place of the threads:
    // results[f * strokes_per_position + s] for from[f] and stroke_of_index(s).
    std::function<void(const std::vector<TrackPoint>& from, std::vector<StrokeResult>& results)>
        roll;
};

// Rolls the strokes first..last-1 from every position: out[f * (last - first) + s - first].
void roll_strokes(const CourseView& view, const std::vector<TrackPoint>& from, int first, int last,
                  StrokeResult* out);

struct Escape {
    std::vector<Stroke> strokes;  // from the start; the last one leaves the course
    StrokeResult result;
};

struct HoleFinding {
    int fewest_strokes = 0;  // 0: no stroke found this hole
    std::vector<Stroke> strokes;
};

struct WaterFinding {
    int from_start = 0;  // first strokes (of strokes_per_position) that end in this water
    std::int64_t all = 0;
};

struct SearchResult {
    std::int64_t strokes_rolled = 0;
    int positions_expanded = 0;
    int positions_reached = 0;
    int deepest_stroke = 0;  // the number of strokes explored
    std::int64_t escapes = 0;
    std::optional<Escape> first_escape;
    std::vector<HoleFinding> holes;            // per CourseView::holes
    std::vector<WaterFinding> waters;          // per CourseView::waters
    std::vector<TrackPoint> water_from_start;  // where the water catches the first strokes

    // The fewest strokes into any hole, 0 when none was found, and one way of doing it.
    int fewest_strokes() const;
    const HoleFinding* best_hole() const;
};

Stroke stroke_of_index(int index);  // index 0 .. strokes_per_position - 1

SearchResult search_course(const CourseView& view, const SearchOptions& options);

// The CPUs this process may run on, from its CPU affinity.
int usable_cpus();

}  // namespace kuoppala::checker
