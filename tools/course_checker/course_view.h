// The course as the rolling ball sees it: the pair loaded with the game's own reader and put on
// a screen as the game puts it, with the separator lines rows 349-351, plus the hole and water
// areas found on it and a map of the places where the probe can meet hole, wall or water.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screen/screen.h"

namespace kuoppala::checker {

// Rows the ball can read without leaving the course: the picture and the separators.
constexpr int course_rows = 352;

// A 4-connected area of one terrain colour big enough for the ball's 2x2 centre.
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;  // bounding box, inclusive
    int pixels = 0;
    int centre_x() const { return (left + right + 1) / 2; }
    int centre_y() const { return (top + bottom + 1) / 2; }
};

struct CourseView {
    std::string name;
    std::unique_ptr<Screen> screen;  // graphics mode; rows 0-351 hold what the ball reads

    std::vector<Area> holes;   // colour 0
    std::vector<Area> waters;  // colour 9
    // Per pixel of rows 0-351: 1 + index into holes/waters, 0 elsewhere.
    std::vector<std::int16_t> hole_label;
    std::vector<std::int16_t> water_label;

    // probe_needed[(py + 2) * probe_map_width + px + 2] for px -2..640, py -2..348: one of the
    // 16 probe points of (px, py) reads hole, wall or water, so the terrain rules must run.
    static constexpr int probe_map_width = 643;
    static constexpr int probe_map_height = 351;
    std::vector<std::uint8_t> probe_needed;

    bool needs_probe(int px, int py) const {
        return probe_needed[std::size_t(py + 2) * probe_map_width + std::size_t(px + 2)] != 0;
    }
    int hole_at(int x, int y) const { return hole_label[std::size_t(y) * 640 + x] - 1; }
    int water_at(int x, int y) const { return water_label[std::size_t(y) * 640 + x] - 1; }
};

// Loads NAME.kv2 and NAME.kv1 (errors of the file layer pass through as RunError).
CourseView load_course_view(const std::string& name);

// Builds the view of a picture already drawn on `screen` (rows 0-348 are the course); draws the
// separator lines over it first, as the game does.
CourseView make_course_view(std::string name, std::unique_ptr<Screen> screen);

}  // namespace kuoppala::checker
