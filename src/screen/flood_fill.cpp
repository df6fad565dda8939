// The span flood fill. Work items (a row next to a parent span, and the direction away from
// it) are taken in the order they were queued; the queue grows as needed, so any region of the
// surface can be filled. A run that already has the paint colour throughout is left alone and
// does not spread the fill; the seed span always spreads.
#include <cstdint>
#include <vector>

#include "screen/surface.h"

namespace kuoppala {

namespace {

struct FillItem {
    int row;
    int first;  // the parent span's columns
    int last;
    int direction;  // +1 down, -1 up
};

struct Filler {
    Screen& screen;
    std::uint8_t paint;
    std::uint8_t border;
    std::vector<FillItem> queue;

    bool is_border(const std::uint8_t* row, int x) const { return row[x] == border; }

    // The last column of the non-border run that starts at x.
    int run_end(const std::uint8_t* row, int x) const {
        while (x + 1 < surface_width && !is_border(row, x + 1)) ++x;
        return x;
    }

    // Paints [first, last] of the row unless it already has the paint colour throughout.
    bool paint_run(std::uint8_t* row, int first, int last) const {
        int x = first;
        while (x <= last && row[x] == paint) ++x;
        if (x > last) return false;
        for (; x <= last; ++x) row[x] = paint;
        return true;
    }

    void process(const FillItem& item) {
        const int r = item.row;
        if (r < 0 || r >= surface_height) return;
        std::uint8_t* row = &pixel_at(screen, 0, r);
        const int a = item.first;
        const int b = item.last;
        const int dir = item.direction;

        int p = a;
        while (p <= b && is_border(row, p)) ++p;
        if (p > b) return;
        int q = run_end(row, p);
        int l = p;
        while (l - 1 >= 0 && !is_border(row, l - 1)) --l;

        const bool right_changed = paint_run(row, p, q);
        const bool left_changed = l < p && paint_run(row, l, p - 1);
        if (left_changed && p - l >= 2) queue.push_back({r - dir, l, p - 1, -dir});
        if (left_changed || right_changed) queue.push_back({r + dir, l, q, dir});

        int last_end = q;
        int x = q + 1;
        for (;;) {
            while (x <= b && is_border(row, x)) ++x;
            if (x > b) break;
            const int end = run_end(row, x);
            if (paint_run(row, x, end)) queue.push_back({r + dir, x, end, dir});
            last_end = end;
            x = end + 1;
        }
        if (last_end >= b + 2) queue.push_back({r - dir, b + 2, last_end, -dir});
    }
};

}  // namespace

void flood_fill(Screen& screen, double x, double y, int paint, int border) {
    require_graphics(screen);
    const std::int16_t sx = round_coordinate(x);
    const std::int16_t sy = round_coordinate(y);
    const int paint_colour = resolve_colour(screen, paint);
    const int border_colour = border == -1 ? paint_colour : resolve_colour(screen, border);
    screen.current_point = Point{sx, sy};
    screen.drawing_colour = paint_colour;
    if (sx < 0 || sx >= surface_width || sy < 0 || sy >= surface_height) return;

    Filler filler{screen,
                  static_cast<std::uint8_t>(paint_colour),
                  static_cast<std::uint8_t>(border_colour),
                  {}};
    std::uint8_t* row = &pixel_at(screen, 0, sy);
    if (filler.is_border(row, sx)) return;
    int a = sx;
    while (a - 1 >= 0 && !filler.is_border(row, a - 1)) --a;
    const int b = filler.run_end(row, sx);
    filler.paint_run(row, a, b);
    filler.queue.push_back({sy - 1, a, b, -1});
    filler.queue.push_back({sy + 1, a, b, +1});

    // Items are taken in queue order; the vector is the queue and `next` its head.
    for (std::size_t next = 0; next < filler.queue.size(); ++next) {
        const FillItem item = filler.queue[next];
        filler.process(item);
    }
}

}  // namespace kuoppala
