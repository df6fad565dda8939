#include "checker/course_view.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "course/course_image.h"
#include "course/terrain.h"
#include "game/ball_motion.h"
#include "game/game_state.h"
#include "screen/surface.h"

namespace kuoppala::checker {

namespace {

// Rows of the course proper: row 349 is covered by the separator line.
constexpr int picture_rows = 349;

// Labels the 4-connected areas of `colour` in rows 0-348 and keeps those that hold a 2x2 square
// of it, the only ones the ball's centre can lie wholly on.
void find_areas(const Screen& screen, int colour, std::vector<Area>& areas,
                std::vector<std::int32_t>& labels) {
    const auto& pixels = screen.frame.pixels;
    auto is = [&](int x, int y) {
        return x >= 0 && x < 640 && y >= 0 && y < picture_rows && pixels[y * 640 + x] == colour;
    };
    labels.assign(std::size_t(640) * course_rows, 0);
    std::vector<int> component(std::size_t(640) * picture_rows, -1);
    std::vector<int> stack;
    std::vector<std::vector<int>> members;
    for (int start = 0; start < 640 * picture_rows; ++start) {
        if (component[start] >= 0 || pixels[start] != colour) continue;
        const int id = int(members.size());
        members.emplace_back();
        component[start] = id;
        stack.push_back(start);
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            members[id].push_back(p);
            const int x = p % 640, y = p / 640;
            const std::array<std::array<int, 2>, 4> next = {
                {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}};
            for (const auto& [nx, ny] : next) {
                if (!is(nx, ny) || component[ny * 640 + nx] >= 0) continue;
                component[ny * 640 + nx] = id;
                stack.push_back(ny * 640 + nx);
            }
        }
    }
    for (const auto& area_pixels : members) {
        bool holds_centre = false;
        Area area{640, picture_rows, -1, -1};
        for (int p : area_pixels) {
            const int x = p % 640, y = p / 640;
            area.left = std::min(area.left, x);
            area.right = std::max(area.right, x);
            area.top = std::min(area.top, y);
            area.bottom = std::max(area.bottom, y);
            if (is(x + 1, y) && is(x, y + 1) && is(x + 1, y + 1)) holds_centre = true;
        }
        if (!holds_centre) continue;
        areas.push_back(area);
        for (int p : area_pixels) labels[p] = std::int32_t(areas.size());
    }
}

Response direction_change(float dx, float dy) {
    if (dx == 1 && dy == 2) return Response::roll_on;
    if (dx == 2 && dy == 1) return Response::swap;
    if (dx == -2 && dy == -1) return Response::swap_negated;
    if (dx == -1 && dy == 2) return Response::negate_x;
    if (dx == 1 && dy == -2) return Response::negate_y;
    if (dx == -1 && dy == -2) return Response::negate_both;
    // The rules only swap and negate; anything else would be a rule the checker cannot model.
    throw std::logic_error("unknown change of direction");
}

// For every position and each of the four quarters the ball may move into (the signs of its
// direction, quarter = (dx < 0) + 2 (dy < 0)): the side of the largest square of free positions
// with its corner there reaching into that quarter, capped below reach_response, or the
// response where there is one. One pass per quarter, each free position taking one more than
// the least of its three neighbours in that quarter.
std::vector<std::uint8_t> reach_map(const std::vector<Response>& responses) {
    constexpr int w = CourseView::response_map_width;
    constexpr int h = CourseView::response_map_height;
    std::vector<bool> free(responses.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int px = x - 2, py = y - 2;
            free[std::size_t(y) * w + x] = px >= 2 && px <= 635 && py >= 2 && py <= 348 &&
                                           responses[std::size_t(y) * w + x] == Response::roll_on;
        }
    }
    std::vector<std::uint8_t> d(responses.size() * 4, 0);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const int step_x = quarter & 1 ? -1 : 1, step_y = quarter & 2 ? -1 : 1;
        auto at = [&](int x, int y) -> int {
            if (x < 0 || x >= w || y < 0 || y >= h) return 0;
            return d[std::size_t(quarter) * responses.size() + std::size_t(y) * w + x];
        };
        for (int j = 0; j < h; ++j) {
            const int y = step_y > 0 ? h - 1 - j : j;
            for (int i = 0; i < w; ++i) {
                const int x = step_x > 0 ? w - 1 - i : i;
                if (!free[std::size_t(y) * w + x]) continue;
                const int least =
                    std::min({at(x + step_x, y), at(x, y + step_y), at(x + step_x, y + step_y)});
                d[std::size_t(quarter) * responses.size() + std::size_t(y) * w + x] =
                    std::uint8_t(std::min(CourseView::reach_response - 1, least + 1));
            }
        }
    }
    for (int quarter = 0; quarter < 4; ++quarter)
        for (std::size_t at = 0; at < responses.size(); ++at)
            if (responses[at] != Response::roll_on)
                d[std::size_t(quarter) * responses.size() + at] =
                    std::uint8_t(CourseView::reach_response + int(responses[at]));
    return d;
}

}  // namespace

CourseView load_course_view(const std::string& name) {
    auto upper = std::make_unique<CourseBuffer>();
    auto lower = std::make_unique<CourseBuffer>();
    load_course_files(name, *upper, *lower);
    auto screen = std::make_unique<Screen>();
    set_mode(*screen, 12);
    put_course(*screen, *upper, *lower, PutAction::exclusive_or);
    return make_course_view(name, std::move(screen));
}

CourseView make_course_view(std::string name, std::unique_ptr<Screen> screen) {
    CourseView view;
    view.name = std::move(name);
    // The game's separator lines below the course: 349 and 351 ground, 350 a wall.
    draw_line(*screen, 0, 349, 640, 349, 8);
    draw_line(*screen, 0, 350, 640, 350, 7);
    draw_line(*screen, 0, 351, 640, 351, 8);
    find_areas(*screen, int(TerrainColour::hole), view.holes, view.hole_label);
    find_areas(*screen, int(TerrainColour::water), view.waters, view.water_label);

    // The game's own probe and rules at every position, asked with a direction whose six
    // possible results are all different.
    auto game = std::make_unique<GameState>();
    view.responses.assign(
        std::size_t(CourseView::response_map_width) * CourseView::response_map_height,
        Response::roll_on);
    for (int py = -2; py <= 348; ++py) {
        for (int px = -2; px <= 640; ++px) {
            probe_terrain(*screen, *game, px, py);
            game->ball_dx = 1;
            game->ball_dy = 2;
            Response response = Response::roll_on;
            switch (respond_to_terrain(*game)) {
                case TerrainResponse::holed:
                    response = Response::holed;
                    break;
                case TerrainResponse::water:
                    response = Response::water;
                    break;
                case TerrainResponse::roll_on:
                    response = direction_change(game->ball_dx, game->ball_dy);
                    break;
            }
            view.responses[std::size_t(py + 2) * CourseView::response_map_width + (px + 2)] =
                response;
        }
    }
    view.reach = reach_map(view.responses);
    view.screen = std::move(screen);
    return view;
}

}  // namespace kuoppala::checker
