/*
 * Runs a string of one-letter drawing commands against a Screen. PathReader supplies letters and
 * numbers to draw_path, which either stores a setting in screen.path or makes a move. Relative
 * moves take scale and rotation in relative_move, add sub-pixel parts in advance and end in
 * finish_move; an absolute M goes to finish_move directly. Settings, pending prefixes and the
 * fraction live in the Screen and carry over to the next call. Commands take effect as they are
 * read, so a bad one raises its error after the earlier ones have run.
 */
#include "screen/path_language.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/cp437.h"
#include "screen/surface.h"
#include "system/number_reading.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

[[noreturn]] void illegal() {
    raise_error(error::illegal_function_call);
}

struct PathReader {
    std::string_view text;
    std::size_t position = 0;

    void skip_blanks() {
        while (position < text.size() &&
               (text[position] == ' ' || text[position] == '\t' || text[position] == ';'))
            ++position;
    }
    bool at_end() {
        skip_blanks();
        return position >= text.size();
    }
    // Has no bounds check and skips no blanks itself, so at_end() must have returned false just
    // before.
    char next_letter() { return to_capital(text[position++]); }
    // True when a number (a sign or a digit, after blanks) follows.
    bool number_follows() {
        skip_blanks();
        if (position >= text.size()) return false;
        const char c = text[position];
        return c == '+' || c == '-' || std::isdigit(static_cast<unsigned char>(c));
    }
    // An optional sign and up to four digits (five when they end the text).
    int number(bool* signed_out = nullptr) {
        skip_blanks();
        bool negative = false;
        bool has_sign = false;
        if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
            negative = text[position] == '-';
            has_sign = true;
            ++position;
        }
        int value = 0;
        int digits = 0;
        while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]))) {
            if (++digits > 5) illegal();
            value = value * 10 + (text[position] - '0');
            ++position;
        }
        if (digits == 0) illegal();
        // A trailing blank counts as more text: "U12345" passes here, "U12345 " does not.
        if (digits == 5 && position != text.size()) illegal();
        if (signed_out) *signed_out = has_sign;
        return negative ? -value : value;
    }
};

std::int16_t checked_coordinate(long long value) {
    if (value < INT16_MIN || value > INT16_MAX) illegal();
    return static_cast<std::int16_t>(value);
}

// Draws (unless B) and moves (unless N) to the target, then clears both prefixes.
void finish_move(Screen& screen, std::int16_t x, std::int16_t y, std::uint8_t fraction_x,
                 std::uint8_t fraction_y) {
    PathState& path = screen.path;
    // Copied before drawing, so that N can put the start back whatever draw_line does to the
    // current point; the stored fractions then stay as they were too.
    const Point from = screen.current_point;
    if (!path.no_draw) draw_line(screen, from.x, from.y, x, y, screen.drawing_colour);
    if (path.no_move) {
        screen.current_point = from;
    } else {
        screen.current_point = {x, y};
        path.fraction_x = fraction_x;
        path.fraction_y = fraction_y;
    }
    path.no_draw = false;
    path.no_move = false;
}

// Adds an offset in 1/256 pixel to a pixel position and its stored fraction; the pixel is the
// exact position rounded to the nearest integer, halves up.
void advance(long long pixel, std::uint8_t fraction, long long offset_256, long long* new_pixel,
             std::uint8_t* new_fraction) {
    // A stored fraction of 128 stands for no offset. From pixel 10 at 128, an offset of 128 gives
    // exact 2688 and shifted 2816, hence pixel 11 with fraction 0, half a pixel short of 11.
    const long long exact = pixel * 256 + (fraction - 128) + offset_256;
    const long long shifted = exact + 128;
    // Plain division would truncate toward zero: shifted -1 must give -1, not 0, or the new
    // fraction would fall outside 0 to 255.
    const long long rounded = shifted >= 0 ? shifted / 256 : -((-shifted + 255) / 256);  // floor
    *new_pixel = rounded;
    *new_fraction = static_cast<std::uint8_t>(exact + 128 - rounded * 256);
}

void relative_move(Screen& screen, long long dx, long long dy) {
    PathState& path = screen.path;
    // Scaling comes before the conversion to 1/256 pixel, so the part cut off is lost, not
    // carried: 5 up at scale 3 is -15 / 4 = -3.
    if (path.scale != 0) {
        // Truncation toward zero, each component on its own.
        dx = dx * path.scale / 4;
        dy = dy * path.scale / 4;
    }
    long long dx_256 = dx * 256;
    long long dy_256 = dy * 256;
    if (path.angle_set) {
        // Positive angles turn counterclockwise on the screen, where y grows downward: at 90
        // degrees (1, 0) becomes (0, -1), so R goes up.
        const double rx = dx * path.cos_angle + dy * path.sin_angle;
        const double ry = dy * path.cos_angle - dx * path.sin_angle;
        // Keeping 1/256 pixel lets slanted steps add up: at 45 degrees two R1 moves from x 320,
        // fraction 128, add 181 each and end at 321, where rounding each step alone would reach
        // 322.
        dx_256 = std::llrint(round_half_even(rx * 256.0));
        dy_256 = std::llrint(round_half_even(ry * 256.0));
    }
    long long x = 0, y = 0;
    std::uint8_t fraction_x = 0, fraction_y = 0;
    advance(screen.current_point.x, path.fraction_x, dx_256, &x, &fraction_x);
    advance(screen.current_point.y, path.fraction_y, dy_256, &y, &fraction_y);
    // Both checks run before finish_move, so a target outside 16 bits leaves the point, the
    // fractions and a pending B or N unchanged.
    finish_move(screen, checked_coordinate(x), checked_coordinate(y), fraction_x, fraction_y);
}

struct Direction {
    int dx, dy;
};

// The unit offset of each move letter (y grows downward).
Direction direction_of(char letter) {
    switch (letter) {
        case 'U':
            return {0, -1};
        case 'D':
            return {0, 1};
        case 'L':
            return {-1, 0};
        case 'R':
            return {1, 0};
        case 'E':
            return {1, -1};
        case 'F':
            return {1, 1};
        case 'G':
            return {-1, 1};
        default:
            return {-1, -1};  // H
    }
}

void set_angle(PathState& path, int degrees) {
    if (degrees < 0) degrees += 360;
    path.angle_set = true;
    // Exact values for the quarter turns, so that they add no error at all.
    switch (degrees) {
        case 0:
        case 360:
            path.cos_angle = 1;
            path.sin_angle = 0;
            return;
        case 90:
            path.cos_angle = 0;
            path.sin_angle = 1;
            return;
        case 180:
            path.cos_angle = -1;
            path.sin_angle = 0;
            return;
        case 270:
            path.cos_angle = 0;
            path.sin_angle = -1;
            return;
        default:
            break;
    }
    const double radians = degrees * (std::numbers::pi / 180.0);
    path.cos_angle = std::cos(radians);
    path.sin_angle = std::sin(radians);
}

}  // namespace

void draw_path(Screen& screen, std::string_view text) {
    require_graphics(screen);
    PathState& path = screen.path;
    PathReader reader{text};
    while (!reader.at_end()) {
        const char command = reader.next_letter();
        switch (command) {
            case 'U':
            case 'D':
            case 'L':
            case 'R':
            case 'E':
            case 'F':
            case 'G':
            case 'H': {
                const Direction direction = direction_of(command);
                // A negative count reverses the direction, so U-5 moves down 5; a count of zero is
                // still a move and uses up pending prefixes.
                const long long n = reader.number_follows() ? reader.number() : 1;
                relative_move(screen, direction.dx * n, direction.dy * n);
                break;
            }
            case 'M': {
                bool relative = false;
                // The sign on x alone, plus included, makes the move relative: M+10,5 is relative,
                // M10,+5 is absolute.
                const int x = reader.number(&relative);
                reader.skip_blanks();
                if (reader.position >= text.size() || text[reader.position] != ',') illegal();
                ++reader.position;
                const int y = reader.number();
                if (relative) {
                    relative_move(screen, x, y);
                } else {
                    // Absolute targets ignore scale and angle, and unless N is pending the 128s
                    // drop any leftover fraction.
                    finish_move(screen, checked_coordinate(x), checked_coordinate(y), 128, 128);
                }
                break;
            }
            case 'B':
                // Stays pending across C, S and TA, and past the end of the text, until a move
                // completes.
                path.no_draw = true;
                break;
            case 'N':
                path.no_move = true;
                break;
            case 'C': {
                if (!reader.number_follows()) illegal();
                // Unlike in resolve_colour, -1 is not the foreground here: it masks to 255 and
                // becomes 15, while 256 wraps to 0.
                const int colour = reader.number() & 0xFF;
                screen.drawing_colour = colour > 15 ? 15 : colour;
                break;
            }
            case 'S': {
                if (!reader.number_follows()) illegal();
                const int scale = reader.number();
                if (scale < 1 || scale > 255) illegal();
                path.scale = scale;
                break;
            }
            case 'T': {
                reader.skip_blanks();
                if (reader.at_end() || reader.next_letter() != 'A') illegal();
                if (!reader.number_follows()) illegal();
                const int degrees = reader.number();
                if (degrees < -360 || degrees > 360) illegal();
                set_angle(path, degrees);
                break;
            }
            default:
                illegal();
        }
    }
}

}  // namespace kuoppala
