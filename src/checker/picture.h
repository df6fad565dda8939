// The checker's picture for a course's designer: the course as the game shows it, the way of
// holing it with the fewest strokes found (each stroke's track in a colour of its own, its number
// where it starts), where the water catches the balls struck from the start, and below the course
// the strokes written out in their colours. Builds on the search's result and the roller.
#pragma once
#include <string>
#include <vector>

#include "checker/course_view.h"
#include "checker/search.h"
#include "platform/frame.h"

namespace kuoppala::checker {

// The tracks' colours in turn, none of them one of the course's own (ground 2 and 10, wall 7,
// water 9, hole 0, separators 8); the numbers are white on black, the water's marks red.
constexpr int track_colours[] = {14, 12, 13, 11, 6, 5, 3, 1};
constexpr int water_mark_colour = 4;

struct PathTrack {
    Stroke stroke;
    int colour = 0;
    std::vector<TrackPoint> points;  // after every step, from where the last stroke stopped
};

// The strokes of the best way rolled again from the start, step by step; empty when no hole
// was found.
std::vector<PathTrack> best_path_tracks(const CourseView& view, const SearchResult& result);

// The picture as a graphics screen's frame (640 x 480, colour indices), for a shot.
Frame draw_check_picture(const CourseView& view, const SearchResult& result);

}  // namespace kuoppala::checker
