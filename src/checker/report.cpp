/*
 * Turns a finished search and the course view it ran on into the Finnish UTF-8 text a course
 * designer reads. The small formatters for numbers, strokes and points feed the full report. The
 * verdict is worked out from the result alone, so the report's last line and a caller that asks
 * for the verdict by itself agree. Nothing here rolls a ball or keeps state between calls.
 */
#include "checker/report.h"

#include <cmath>
#include <cstdio>

namespace kuoppala::checker {

std::string format_number(long long value) {
    std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A blank goes in where the digits still to come make whole groups of three: 1440 has four
        // digits, so at i = 1 three remain and the result is "1 440". The test on i keeps a blank
        // from leading a number such as 144.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

// Only exactly 1 takes the singular; 0 takes the other form, "0 lyöntiä".
std::string strokes_word(long long n) {
    return format_number(n) + (n == 1 ? " lyönti" : " lyöntiä");
}

namespace {

// Rounds to the nearest pixel, halves away from zero, so an escape at x = -0.6 prints as -1.
std::string point(float x, float y) {
    return "(" + std::to_string(int(std::lround(x))) + ", " + std::to_string(int(std::lround(y))) +
           ")";
}

std::string stroke_list(const std::vector<Stroke>& strokes) {
    std::string out;
    for (std::size_t i = 0; i < strokes.size(); ++i)
        out += (i ? "; " : "") + format_stroke(strokes[i]);
    return out;
}

const char* edge_text(Edge edge) {
    switch (edge) {
        case Edge::left:
            return "vasemmasta reunasta";
        case Edge::right:
            return "oikeasta reunasta";
        case Edge::top:
            return "yläreunasta";
        case Edge::bottom:
            return "alareunan vallin läpi";
        case Edge::none:
            break;
    }
    return "";
}

}  // namespace

std::string format_stroke(const Stroke& stroke) {
    // The casts drop any fraction, so the text gives the stroke exactly only when angle and power
    // are whole numbers.
    return "suunta " + std::to_string(int(stroke.aim_angle)) + "°, voima " +
           std::to_string(int(stroke.power));
}

bool course_passes(const SearchResult& result) {
    return result.escapes == 0 && result.fewest_strokes() > 0;
}

std::string format_report(const CourseView& view, const SearchResult& result) {
    std::string out = "Rata " + view.name + "\n";
    const std::string searched = strokes_word(result.strokes_rolled) + " " +
                                 format_number(result.positions_expanded) + " paikasta, " +
                                 std::to_string(result.deepest_stroke) + " lyöntiin asti";
    if (result.escapes == 0) {
        out += "  Reunat:  turvallinen (" + searched + ")\n";
    } else {
        // Relies on the search setting first_escape whenever escapes is above zero.
        const Escape& e = *result.first_escape;
        out += "  Reunat:  VAARALLINEN: " + strokes_word(result.escapes) +
               " vie pallon ulos radalta (" + searched + ")\n";
        out += "           esimerkiksi " + stroke_list(e.strokes) + ": pallo karkaa " +
               edge_text(e.result.edge) + " kohdassa " + point(e.result.x, e.result.y) + "\n";
    }
    if (view.holes.empty()) out += "  Reikä:   radalla ei ole reikää\n";
    for (std::size_t h = 0; h < view.holes.size(); ++h) {
        const Area& area = view.holes[h];
        // Findings are matched to areas by index, so the result must come from a search of this
        // same view.
        const HoleFinding& found = result.holes[h];
        out += "  Reikä " + point(area.centre_x(), area.centre_y()) + ": ";
        if (found.fewest_strokes == 0) {
            out += "yksikään lyönti ei löydä tätä reikää\n";
        } else {
            out += strokes_word(found.fewest_strokes) + ": " + stroke_list(found.strokes) + "\n";
        }
    }
    // Water that no stroke reaches (the insides of letters written on a lake, say) is left out.
    for (std::size_t w = 0; w < view.waters.size(); ++w) {
        const Area& area = view.waters[w];
        const WaterFinding& found = result.waters[w];
        if (found.all == 0) continue;
        out += "  Vesi (" + std::to_string(area.left) + "-" + std::to_string(area.right) + ", " +
               std::to_string(area.top) + "-" + std::to_string(area.bottom) + "): ";
        if (found.from_start > 0) {
            out += "aloituspaikalta " + strokes_word(found.from_start) + " " +
                   format_number(strokes_per_position) + ":stä päätyy veteen\n";
        } else {
            out += "ei aloituspaikalta, myöhemmin " + strokes_word(found.all) + "\n";
        }
    }
    out += "  Tulos:   " + format_verdict(result) + "\n";
    return out;
}

std::string format_verdict(const SearchResult& result) {
    if (course_passes(result))
        return "KELPAA, vähiten lyöntejä " + std::to_string(result.fewest_strokes());
    // A failed course breaks at least one of the two conditions, so a reason always follows; when
    // both fail, both are listed, the escape first.
    std::string verdict = "EI KELPAA";
    if (result.escapes > 0) verdict += ", pallo voi karata radalta";
    if (result.fewest_strokes() == 0) verdict += ", palloa ei saa reikään";
    return verdict;
}

}  // namespace kuoppala::checker
