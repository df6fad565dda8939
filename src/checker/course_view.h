// The course as the rolling ball sees it: the pair loaded with the game's own reader and put on
// a screen as the game puts it, with the separator lines rows 349-351; the hole and water areas
// on it; and, for every rounded-down ball position, what the game's probe and terrain rules do
// there. The rules depend on the position alone, so they are asked once per position.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screen/screen.h"

namespace kuoppala::checker {

// Rows the ball can read without leaving the course: the picture and the separators.
constexpr int course_rows = 352;

// What the terrain rules do to the ball's direction (dx, dy) at one position.
enum class Response : std::uint8_t {
    roll_on,  // unchanged
    holed,
    water,
    swap,          // (dy, dx)
    swap_negated,  // (-dy, -dx)
    negate_x,      // (-dx, dy)
    negate_y,      // (dx, -dy)
    negate_both,
};

// A 4-connected area of one terrain colour big enough for the ball's 2x2 centre.
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;  // bounding box, inclusive
    int centre_x() const { return (left + right + 1) / 2; }
    int centre_y() const { return (top + bottom + 1) / 2; }
};

struct CourseView {
    std::string name;
    std::unique_ptr<Screen> screen;  // graphics mode; rows 0-351 hold what the ball reads

    std::vector<Area> holes;   // colour 0
    std::vector<Area> waters;  // colour 9
    // Per pixel of rows 0-351: 1 + index into holes/waters, 0 elsewhere.
    std::vector<std::int32_t> hole_label;
    std::vector<std::int32_t> water_label;

    // The response at (px, py) for px -2..640, py -2..348.
    static constexpr int response_map_width = 643;
    static constexpr int response_map_height = 351;
    static constexpr std::size_t response_map_size =
        std::size_t(response_map_width) * response_map_height;
    std::vector<Response> responses;

    Response response_at(int px, int py) const {
        return responses[std::size_t(py + 2) * response_map_width + std::size_t(px + 2)];
    }
    // For every position of the response map and each quarter the ball may move into
    // (quarter = (dx < 0) + 2 (dy < 0)), what the ball may do from there. Where it only rolls
    // on, the clearance: the side of the largest square of positions reaching from it into
    // that quarter where the ball does nothing but roll on and the edge tests cannot fail
    // (x 2-635, y 2-348), at most reach_response - 1 (0 where the edge tests may fail).
    // Elsewhere reach_response + the response, so that one read after a step tells both what
    // the terrain does and how far the ball may go next unasked. One byte a position in each
    // quarter's own map, one after the other: a ball moving one way reads only its quarter's.
    static constexpr int reach_response = 248;
    std::vector<std::uint8_t> reach;

    const std::uint8_t* reach_map(int quarter) const {
        return reach.data() + std::size_t(quarter) * response_map_size;
    }
    // The clearance at (x, y); 0 for a position outside those limits or with a response.
    int clearance_at(float x, float y, int quarter) const {
        if (!(x >= 2 && x < 636 && y >= 2 && y < 349)) return 0;
        const int at = (int(y) + 2) * response_map_width + int(x) + 2;
        const int value = reach_map(quarter)[at];
        return value < reach_response ? value : 0;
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
