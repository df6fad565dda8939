#include "screen/console.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/font8x16.h"
#include "screen/input_line.h"
#include "system/number_format.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

// The longest line the line editor accepts.
constexpr std::size_t max_input_length = 255;

// For each glyph row byte, its eight pixels as bytes (0xFF where set) in memory order (byte x
// of a little-endian word is pixel x).
static_assert(std::endian::native == std::endian::little, "the glyph masks are little-endian");
constexpr std::array<std::uint64_t, 256> make_glyph_masks() {
    std::array<std::uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        std::uint64_t mask = 0;
        for (int x = 0; x < cell_width_px; ++x) {
            if (bits & (0x80 >> x)) mask |= std::uint64_t{0xFF} << (8 * x);
        }
        masks[bits] = mask;
    }
    return masks;
}
constexpr std::array<std::uint64_t, 256> glyph_masks = make_glyph_masks();

bool graphics(const Screen& screen) {
    return screen.frame.mode == DisplayMode::graphics;
}

int grid_rows(const Screen& screen) {
    return graphics(screen) ? text_rows_graphics : text_rows_character;
}

Device& require_device(Screen& screen) {
    if (!screen.device) throw std::logic_error("keyboard input needs a device");
    return *screen.device;
}

std::uint8_t text_attribute(const ConsoleState& console) {
    int attribute = (console.background % 8) * 16 + console.foreground % 16;
    if (console.foreground >= 16) attribute += 128;
    return static_cast<std::uint8_t>(attribute);
}

void draw_cell(Screen& screen, int row, int column, std::uint8_t character) {
    if (graphics(screen)) {
        // Eight pixels at a time: the glyph row's byte mask of set pixels, in the foreground.
        const std::uint64_t colour =
            std::uint64_t(screen.console.foreground & 15) * 0x0101010101010101ull;
        const int top = (row - 1) * cell_height_px;
        const int left = (column - 1) * cell_width_px;
        for (int y = 0; y < cell_height_px; ++y) {
            const std::uint64_t pixels = glyph_masks[glyph_row(character, y)] & colour;
            static_assert(sizeof(pixels) == cell_width_px);
            std::memcpy(&screen.frame.pixels[(top + y) * surface_width + left], &pixels,
                        cell_width_px);
        }
        screen.frame.graphics_text[(row - 1) * text_columns + (column - 1)] = character;
    } else {
        TextCell& cell = screen.frame.cells[(row - 1) * text_columns + (column - 1)];
        cell.character = character;
        cell.attribute = text_attribute(screen.console);
    }
}

// Moves the whole screen up by one text row; the new bottom row is blank.
void scroll_up(Screen& screen) {
    Frame& frame = screen.frame;
    if (graphics(screen)) {
        const std::size_t row_pixels = std::size_t(surface_width) * cell_height_px;
        std::memmove(frame.pixels.data(), frame.pixels.data() + row_pixels,
                     frame.pixels.size() - row_pixels);
        std::fill(frame.pixels.end() - row_pixels, frame.pixels.end(), 0);
        std::memmove(frame.graphics_text.data(), frame.graphics_text.data() + text_columns,
                     frame.graphics_text.size() - text_columns);
        std::fill(frame.graphics_text.end() - text_columns, frame.graphics_text.end(), 0);
    } else {
        std::move(frame.cells.begin() + text_columns, frame.cells.end(), frame.cells.begin());
        const TextCell blank{' ', text_attribute(screen.console)};
        std::fill(frame.cells.end() - text_columns, frame.cells.end(), blank);
    }
}

// Column 1 of the next row, scrolling from the last row. Returns true when it scrolled.
bool line_end(Screen& screen) {
    ConsoleState& console = screen.console;
    console.column = 1;
    if (console.row < grid_rows(screen)) {
        ++console.row;
        return false;
    }
    console.row = grid_rows(screen);
    scroll_up(screen);
    return true;
}

// Writes one character at the cursor, first resolving a pending wrap. Returns true when the
// screen scrolled.
bool put_character(Screen& screen, std::uint8_t character) {
    bool scrolled = false;
    if (screen.console.column > text_columns) scrolled = line_end(screen);
    draw_cell(screen, screen.console.row, screen.console.column, character);
    ++screen.console.column;
    return scrolled;
}

// Pumps the device and takes the first key of its queue, if there is one.
std::optional<std::string> take_queued_key(Device& device) {
    device.pump();
    auto& keys = device.input.keyboard.keys;
    if (keys.empty()) return std::nullopt;
    std::string key = std::move(keys.front());
    keys.pop_front();
    return key;
}

// Takes the next key, waiting for one.
std::string take_key(Screen& screen) {
    Device& device = require_device(screen);
    for (;;) {
        if (std::optional<std::string> key = take_queued_key(device)) return std::move(*key);
        device.wait_input();
    }
}

void show_text_cursor(Screen& screen) {
    Frame& frame = screen.frame;
    frame.text_cursor_shown = true;
    frame.text_cursor_row = screen.console.row;
    frame.text_cursor_column = std::min(screen.console.column, text_columns);
    // The graphics screen has no attributes: the cursor takes the colour of the echoed text.
    frame.text_cursor_colour = static_cast<std::uint8_t>(screen.console.foreground & 15);
}

// Reads one edited line with echo at the cursor. Enter ends it and moves to the next row.
std::string read_line(Screen& screen) {
    std::string line;
    // The cell of every typed character, so that Backspace can erase across a wrap.
    std::vector<std::pair<int, int>> cells;
    auto erase_last = [&] {
        auto [row, column] = cells.back();
        cells.pop_back();
        line.pop_back();
        if (row >= 1) {
            draw_cell(screen, row, column, ' ');
            screen.console.row = row;
            screen.console.column = column;
        }
    };
    show_text_cursor(screen);
    for (;;) {
        const std::string key = take_key(screen);
        if (key.size() != 1) continue;  // keys without a character
        const auto character = static_cast<std::uint8_t>(key[0]);
        if (character == '\r') break;
        if (character == '\b') {
            if (!line.empty()) erase_last();
        } else if (character == 27) {
            while (!line.empty()) erase_last();
        } else if (character >= 32) {
            if (line.size() >= max_input_length) {
                require_device(screen).bell();
            } else {
                if (put_character(screen, character))
                    for (auto& cell : cells) --cell.first;
                cells.emplace_back(screen.console.row, screen.console.column - 1);
                line += static_cast<char>(character);
            }
        }
        show_text_cursor(screen);
    }
    screen.frame.text_cursor_shown = false;
    line_end(screen);
    return line;
}

ParsedInput prompt_input(Screen& screen, std::string_view prompt, bool question_mark,
                         InputKind kind) {
    require_device(screen);
    for (;;) {
        print_text(screen, prompt);
        if (question_mark) print_text(screen, "? ");
        const std::string line = read_line(screen);
        ParsedInput parsed = parse_input_line(line, kind);
        if (parsed.outcome == ParsedInput::Outcome::ok) return parsed;
        // Enter has already moved to a fresh row: the messages take rows of their own.
        if (parsed.outcome == ParsedInput::Outcome::overflow) print_text(screen, "Overflow", true);
        print_text(screen, "Redo from start", true);
    }
}

}  // namespace

void locate(Screen& screen, int row, int column) {
    if (row < 1 || row > grid_rows(screen) || column < 0 || column > text_columns)
        raise_error(error::illegal_function_call);
    screen.console.row = row;
    if (column != 0) screen.console.column = column;
}

void set_color(Screen& screen, int foreground, int background) {
    if (graphics(screen)) {
        if (foreground < 0 || foreground > 15 || background != -1)
            raise_error(error::illegal_function_call);
        screen.console.foreground = foreground;
        return;
    }
    if (foreground < 0 || foreground > 31 || background < -1 || background > 15)
        raise_error(error::illegal_function_call);
    screen.console.foreground = foreground;
    if (background != -1) screen.console.background = background;
}

void set_background(Screen& screen, int background) {
    if (graphics(screen) || background < 0 || background > 15)
        raise_error(error::illegal_function_call);
    screen.console.background = background;
}

void print_text(Screen& screen, std::string_view text, bool end_line) {
    for (char character : text) put_character(screen, static_cast<std::uint8_t>(character));
    if (end_line) line_end(screen);
}

void print_integer(Screen& screen, int value, bool end_line) {
    print_text(screen, format_integer(value), end_line);
}

void print_float(Screen& screen, float value, bool end_line) {
    print_text(screen, format_float(value), end_line);
}

std::string prompt_input_text(Screen& screen, std::string_view prompt, bool question_mark) {
    return prompt_input(screen, prompt, question_mark, InputKind::text).text;
}

std::int16_t prompt_input_integer(Screen& screen, std::string_view prompt, bool question_mark) {
    return prompt_input(screen, prompt, question_mark, InputKind::integer).integer;
}

float prompt_input_float(Screen& screen, std::string_view prompt, bool question_mark) {
    return prompt_input(screen, prompt, question_mark, InputKind::floating).floating;
}

std::string poll_key(Screen& screen) {
    Device& device = require_device(screen);
    if (std::optional<std::string> key = take_queued_key(device)) return std::move(*key);
    device.idle_poll();
    return "";
}

char wait_key(Screen& screen) {
    return take_key(screen)[0];
}

void wait_keypress(Screen& screen, double seconds) {
    Device& device = require_device(screen);
    const std::uint64_t presses = device.input.keyboard.press_count;
    const double deadline = device.now_s() + seconds;
    for (;;) {
        device.pump();
        if (device.input.keyboard.press_count != presses) return;
        if (seconds > 0) {
            // Below a microsecond counts as reached: a clock kept in whole units may never
            // get closer.
            const double remaining = deadline - device.now_s();
            if (remaining < 1e-6) return;
            device.wait_input_for(remaining);
        } else {
            device.wait_input();
        }
    }
}

}  // namespace kuoppala
