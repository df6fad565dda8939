// The editor's start screen, cursor, quit question, closing screen and fatal report, driven
// through the real vallimo binary.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "e2e/editor_scripts/editor_e2e.h"
#include "platform/font8x16.h"

namespace {

using editor_e2e::run_vallimo;
using editor_e2e::shot;
using editor_e2e::text_rows;

// The texts are in code page 437, where \x84 is "ä", so that each byte can index the 8x16 font
// directly. A hex escape swallows any hex digit that follows it, so a text with a letter a-f right
// after \x84 would have to be split into two literals.
const char* const help_lines[4] = {
    "Numeron\x84pp\x84imet (Num Lock pois) - Ohjaus [ESC] - Loppu [U] - Uusi rata",
    "[1] - Reik\x84 [2] - Kaksi v\x84rinen maalaus [3] - Maalaus",
    "[4] - Veden reuna [5] - Veden v\x84ri [+] - Vallin piirto [-] - Vallin poisto",
    "[K] - Kirjoita [L] - Lataus [T] - Talletus [R] - Tied.lista [X] - Undo"};

// A cell left at its defaults expects black whatever the glyph of the blank looks like, because
// its colour is 0.
struct Cell {
    unsigned char character = ' ';
    int colour = 0;
};
using TextGrid = std::array<std::array<Cell, 80>, 30>;

// Rows 23-28 as the help redraw leaves them: four help lines, the colour bar, a blank row.
TextGrid help_area_text() {
    TextGrid grid{};
    for (int line = 0; line < 4; ++line) {
        const std::string text = help_lines[line];
        for (std::size_t c = 0; c < text.size(); ++c)
            grid[22 + line][c] = {static_cast<unsigned char>(text[c]), 15};
    }
    std::size_t column = 0;
    for (char c : std::string("V\x84rit: "))
        grid[26][column++] = {static_cast<unsigned char>(c), 15};
    // Each number stands in its own colour, so the 0 is black on black: the pixel check cannot see
    // it, only the text shot can.
    for (int n = 0; n <= 15; ++n) {
        for (char c : " " + std::to_string(n) + "  ")
            grid[26][column++] = {static_cast<unsigned char>(c), n};
    }
    // 7 columns of label, ten one-digit numbers of 4 columns and six two-digit numbers of 5: 7 +
    // 40 + 30 = 77.
    EXPECT_EQ(column, 77u);
    return grid;
}

// Pixel rows 351-479 must be the text of `grid` drawn in 8x16 cells, black elsewhere.
void expect_help_area(const e2e::PngIndices& picture, const TextGrid& grid) {
    int wrong = 0;
    // Row 350 is the separator line. Row 351 is still the last pixel row of text row index 21,
    // which the grid leaves blank. The count of wrong pixels stops both loops at five, so a
    // shifted picture does not flood the log.
    for (int y = 351; y < 480 && wrong < 5; ++y) {
        for (int x = 0; x < 640 && wrong < 5; ++x) {
            const Cell& cell = grid[y / 16][x / 8];
            // The highest bit of a glyph row is its leftmost pixel. Pixel (9, 353) falls in
            // grid[22][1], glyph row 1, and is read with a shift of 6.
            const bool set = (kuoppala::glyph_row(cell.character, y % 16) >> (7 - x % 8)) & 1;
            const int expected = set ? cell.colour : 0;
            if (picture.at(x, y) != expected) {
                ADD_FAILURE() << "help area pixel (" << x << "," << y << ") is " << picture.at(x, y)
                              << ", expected " << expected;
                ++wrong;
            }
        }
    }
}

// Strips blanks and carriage returns from the end only, so a row of nothing but blanks compares
// equal to "".
std::string right_trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

TEST(EditorStart, the_new_course_screen_pixel_for_pixel) {
    e2e::TempDir dir;
    const auto result = run_vallimo(dir, "shot start.png\nshot start.txt\n");
    // Status 3 means that the script ran out while the editor was still waiting for input; an
    // answered quit question gives 0 instead.
    EXPECT_EQ(result.status, 3) << result.err;
    const auto picture = shot(dir, "start.png");
    // The size is asserted first because the loops below read every pixel up to (639, 479).
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    int wrong = 0;
    for (int y = 0; y < 350 && wrong < 5; ++y) {
        for (int x = 0; x < 640 && wrong < 5; ++x) {
            int expected = (x >= 60 && x <= 95 && y >= 40 && y <= 70) ? 8 : 2;
            // The cursor at (5, 5): white corner marks, a black centre.
            if ((x == 1 || x == 10) && (y == 1 || y == 10)) expected = 15;
            if (x == 5 && y == 5) expected = 0;
            if (picture.at(x, y) != expected) {
                ADD_FAILURE() << "course pixel (" << x << "," << y << ") is " << picture.at(x, y)
                              << ", expected " << expected;
                ++wrong;
            }
        }
    }
    for (int x = 0; x < 640; ++x) ASSERT_EQ(picture.at(x, 350), 7) << x;
    expect_help_area(picture, help_area_text());

    // The text shot is UTF-8, so the expected rows are written out again here instead of being
    // taken from help_lines.
    const auto rows = text_rows(dir, "start.txt");
    ASSERT_GE(rows.size(), 28u);
    EXPECT_EQ(right_trimmed(rows[22]),
              "Numeronäppäimet (Num Lock pois) - Ohjaus [ESC] - Loppu [U] - Uusi rata");
    EXPECT_EQ(right_trimmed(rows[23]), "[1] - Reikä [2] - Kaksi värinen maalaus [3] - Maalaus");
    EXPECT_EQ(right_trimmed(rows[24]),
              "[4] - Veden reuna [5] - Veden väri [+] - Vallin piirto [-] - Vallin poisto");
    EXPECT_EQ(right_trimmed(rows[25]),
              "[K] - Kirjoita [L] - Lataus [T] - Talletus [R] - Tied.lista [X] - Undo");
    // Two blanks follow the colon: the label's own and the one printed before each number.
    EXPECT_EQ(right_trimmed(rows[26]),
              "Värit:  0   1   2   3   4   5   6   7   8   9   10   11   12   13   14   15");
    EXPECT_EQ(right_trimmed(rows[27]), "");
}

TEST(EditorStart, the_cursor_stays_on_the_course_and_its_marks_leave_no_trace) {
    e2e::TempDir dir;
    // The first three keys push against the top left corner, where the cursor already stands. From
    // there 68 diagonal steps reach y = 345 and x = 345, and 58 more to the right reach x = 635,
    // so the counts 80 and 60 both press on past the edge.
    const auto result = run_vallimo(dir,
                                    "key Left\nkey Up\nkey Home\nshot corner.png\n"
                                    "key PgDn *80\nkey Right *60\nshot far.png\n"
                                    "key Left\nshot back.png\n");
    EXPECT_EQ(result.status, 3) << result.err;
    const auto corner = shot(dir, "corner.png");
    EXPECT_EQ(corner.at(5, 5), 0);
    // The marks lie 4 pixels up and left of the centre and 5 pixels down and right of it.
    EXPECT_EQ(corner.at(1, 1), 15);
    EXPECT_EQ(corner.at(10, 10), 15);

    // At (635, 345) the lower corners lie on the separator line and the right ones are off
    // the screen.
    const auto far = shot(dir, "far.png");
    EXPECT_EQ(far.at(635, 345), 0);
    EXPECT_EQ(far.at(631, 341), 15);
    EXPECT_EQ(far.at(631, 350), 15);
    EXPECT_EQ(far.at(5, 5), 2);
    // A right-hand mark would fall on x = 640; nothing of it may show on the visible end of the
    // separator.
    for (int x = 632; x < 640; ++x) EXPECT_EQ(far.at(x, 350), 7) << x;

    const auto back = shot(dir, "back.png");
    EXPECT_EQ(back.at(630, 345), 0);
    EXPECT_EQ(back.at(635, 345), 2);
    // The mark's old place gets back the separator's 7, not the course colour 2: what was under
    // the cursor is restored, not repainted.
    EXPECT_EQ(back.at(631, 350), 7);
    EXPECT_EQ(back.at(626, 350), 15);
}

TEST(EditorStart, only_k_answers_the_quit_question) {
    e2e::TempDir dir;
    // Every other key here answers a question that the Esc before it opened: e, Enter and Esc each
    // cancel, and the last K ends the editor. If Enter were ignored, the presses would fall out of
    // step and after_esc.png would show an open question.
    const auto result = run_vallimo(dir,
                                    "shot start.png\n"
                                    "key Esc\nshot question.txt\nkey e\nshot after_e.png\n"
                                    "shot after_e.txt\n"
                                    "key Esc\nkey Enter\nkey Esc\nkey Esc\nshot after_esc.png\n"
                                    "key Esc\nkey K\n");
    EXPECT_EQ(result.status, 0) << result.err;
    const auto question = text_rows(dir, "question.txt");
    ASSERT_GE(question.size(), 28u);
    EXPECT_EQ(right_trimmed(question[27]), "Lopetatko? (K/E)        Onko rata talletettu?");
    EXPECT_EQ(right_trimmed(text_rows(dir, "after_e.txt")[27]), "");
    const auto start = shot(dir, "start.png");
    // The whole pictures are compared, so a cancelled question must also bring back the help area
    // and the cursor.
    EXPECT_EQ(start.indices, shot(dir, "after_e.png").indices);
    EXPECT_EQ(start.indices, shot(dir, "after_esc.png").indices);
    // The closing screen is the character screen, left on standard output.
    EXPECT_NE(result.out.find("Vallimo lopetettu. Näkemiin!"), std::string::npos) << result.out;
}

TEST(EditorStart, a_window_close_asks_the_quit_question_and_a_second_close_ends) {
    e2e::TempDir dir;
    const auto twice = run_vallimo(dir, "quit\nshot question.txt\nquit\n");
    // Had the second close only cancelled the question, the script would have run out with status
    // 3.
    EXPECT_EQ(twice.status, 0) << twice.err;
    EXPECT_EQ(right_trimmed(text_rows(dir, "question.txt")[27]),
              "Lopetatko? (K/E)        Onko rata talletettu?");

    // Cancelled, the next close asks again.
    const auto again = run_vallimo(dir, "quit\nkey e\nquit\nshot again.txt\nkey k\n");
    // The small k ends the editor just as the capital K does in the test above.
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(right_trimmed(text_rows(dir, "again.txt")[27]),
              "Lopetatko? (K/E)        Onko rata talletettu?");

    // Outside the command loop's key wait (here at the name prompt) a close ends at once.
    EXPECT_EQ(run_vallimo(dir, "key t\nquit\n").status, 0);
}

TEST(EditorStart, a_bad_device_setting_is_refused_with_status_2) {
    e2e::TempDir dir;
    const auto device = run_vallimo(dir, "", {}, {{"KUOPPALA_DEVICE", "paperi"}});
    EXPECT_EQ(device.status, 2) << device.err;
    EXPECT_NE(device.err.find("KUOPPALA_DEVICE"), std::string::npos) << device.err;
    // A "type" line without text is a faulty script, and the error names the script's setting, not
    // the device's.
    const auto script = run_vallimo(dir, "key t\ntype\n");
    EXPECT_EQ(script.status, 2) << script.err;
    EXPECT_NE(script.err.find("KUOPPALA_INPUT"), std::string::npos) << script.err;
}

TEST(EditorStart, an_error_that_escapes_ends_with_the_report_and_status_1) {
    // The course-list editor in a directory without course files reads past the end of its
    // name file.
    e2e::TempDir dir;
    // The argument "#" starts the course-list editor. The shot comes before the key because Space
    // dismisses the report and ends the program.
    const auto result = run_vallimo(dir, "shot report.txt\nkey Space\n", {"#"});
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string report = e2e::read_file_text(dir / "report.txt");
    const auto message = report.find("Input past end of file");
    ASSERT_NE(message, std::string::npos) << report;
    // Searching from the message onwards also checks the order: the hint must come after the error
    // text.
    EXPECT_NE(report.find("Hit any key to return to system", message), std::string::npos);
    EXPECT_NE(result.out.find("Hit any key to return to system"), std::string::npos);
    // The temporary listings must be gone even though the program ended through an error.
    EXPECT_FALSE(std::filesystem::exists(dir / "#temppi#.dir"));
    EXPECT_FALSE(std::filesystem::exists(dir / "#tempp2#.dir"));

    // Without a key the report waits.
    e2e::TempDir other;
    EXPECT_EQ(run_vallimo(other, "", {"#"}).status, 3);
}

}  // namespace
