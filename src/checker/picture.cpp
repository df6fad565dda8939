#include "checker/picture.h"

#include <string_view>

#include "checker/report.h"
#include "game/game_state.h"
#include "platform/cp437.h"
#include "platform/font8x16.h"

namespace kuoppala::checker {

namespace {

void put(Frame& frame, int x, int y, int colour) {
    if (x < 0 || x >= surface_width || y < 0 || y >= surface_height) return;
    frame.pixels[std::size_t(y) * surface_width + std::size_t(x)] = std::uint8_t(colour);
}

// Text in code page 437 with the 8x16 glyphs, its top left corner at (x, y); `background` -1
// leaves the pixels between the letters as they are.
void write_text(Frame& frame, int x, int y, std::string_view utf8, int colour,
                int background = -1) {
    const std::string text = utf8_to_cp437(utf8);
    for (std::size_t c = 0; c < text.size(); ++c) {
        for (int row = 0; row < cell_height_px; ++row) {
            const std::uint8_t bits = glyph_row(std::uint8_t(text[c]), row);
            for (int column = 0; column < cell_width_px; ++column) {
                const int px = x + int(c) * cell_width_px + column;
                if (bits & (0x80 >> column))
                    put(frame, px, y + row, colour);
                else if (background >= 0)
                    put(frame, px, y + row, background);
            }
        }
    }
}

}  // namespace

std::vector<PathTrack> best_path_tracks(const CourseView& view, const SearchResult& result) {
    std::vector<PathTrack> tracks;
    const HoleFinding* best = result.best_hole();
    if (!best) return tracks;
    float x = start_x, y = start_y;
    for (const Stroke& stroke : best->strokes) {
        PathTrack track;
        track.stroke = stroke;
        track.colour = track_colours[tracks.size() % std::size(track_colours)];
        track.points.push_back({x, y});
        const StrokeResult end =
            roll_stroke(view, x, y, stroke.aim_angle, stroke.power, &track.points);
        x = end.x;
        y = end.y;
        tracks.push_back(std::move(track));
    }
    return tracks;
}

Frame draw_check_picture(const CourseView& view, const SearchResult& result) {
    Frame frame = view.screen->frame;
    // The ball's track two pixels wide, from the rounded-down position the game's probe reads.
    const std::vector<PathTrack> tracks = best_path_tracks(view, result);
    for (const PathTrack& track : tracks) {
        for (const TrackPoint& p : track.points) {
            const int x = int(p.x), y = int(p.y);
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
                put(frame, x + dx, y + dy, track.colour);
        }
    }
    for (const TrackPoint& p : result.water_from_start) {
        const int x = int(p.x), y = int(p.y);
        for (const auto& [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}})
            put(frame, x + dx, y + dy, water_mark_colour);
    }
    // Each stroke's number beside the place it is struck from, drawn last so that no track
    // covers it.
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        const TrackPoint& from = tracks[k].points.front();
        write_text(frame, int(from.x) + 4, int(from.y) - 18, std::to_string(k + 1), 15, 0);
    }

    // Below the course: the verdict, the strokes in their colours, the water's mark.
    write_text(frame, 8, 356, "Rata " + view.name + ": " + format_verdict(result), 15);
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        const int column = int(k / 5), row = int(k % 5);
        write_text(frame, 8 + 320 * column, 376 + 16 * row,
                   std::to_string(k + 1) + ": " + format_stroke(tracks[k].stroke),
                   tracks[k].colour);
    }
    if (!result.water_from_start.empty()) {
        write_text(frame, 8, 460,
                   "+ vesi: aloituspaikalta " +
                       strokes_word(static_cast<long long>(result.water_from_start.size())) + " " +
                       format_number(strokes_per_position) + ":stä",
                   water_mark_colour);
    }
    return frame;
}

}  // namespace kuoppala::checker
