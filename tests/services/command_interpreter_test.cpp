/*
 * Runs typed command lines through run_command and checks what they leave on the emulated screen
 * or in a redirected file. The fixture joins a headless screen to a fresh current directory, so
 * the files a test writes are the ones the commands find. A test writes its files, queues key
 * presses where a pause is expected, runs the command and then reads the rows back. The on_wait
 * hook copies the screen while a command waits for a key, a state that the final screen no longer
 * shows.
 */
#include "services/command_interpreter.h"

#include <gtest/gtest.h>
#include <regex.h>
#include <utime.h>

#include <ctime>
#include <filesystem>

#include "screen/console.h"
#include "support/files.h"
#include "support/temp_directory.h"
#include "support/test_screen.h"

namespace kuoppala {
namespace {

namespace fs = std::filesystem;
using testing::row_text;

// Whether the whole of `text` matches the extended regular expression `pattern`. The C library's
// matcher keeps the test free of std::regex, whose inlined code draws false warnings from the
// sanitized build.
bool whole_match(const std::string& text, const std::string& pattern) {
    // The anchors bind tighter than a top-level "|", so a pattern with alternatives needs its own
    // parentheses to match as a whole.
    regex_t compiled;
    // After a failed regcomp there is no compiled pattern to release, so this path returns without
    // regfree.
    if (regcomp(&compiled, ("^" + pattern + "$").c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
        ADD_FAILURE() << "bad pattern " << pattern;
        return false;
    }
    const bool matched = regexec(&compiled, text.c_str(), 0, nullptr, 0) == 0;
    regfree(&compiled);
    return matched;
}

// Each test runs in a fresh current directory.
struct Command : testing::InTempDirectory {
    // Must stay declared before the two references below: members are initialized in declaration
    // order, and both references are taken from it.
    testing::HeadlessScreen headless;
    Screen& screen = *headless.screen;
    HeadlessDevice& device = *headless.device;

    static void write(const fs::path& name, const std::string& bytes) {
        testing::write_file_bytes(name, bytes);
    }
    static std::string read(const fs::path& name) { return testing::read_file_text(name); }
    // Sets a file's modification time to a local date and time.
    static void touch(const fs::path& name, int year, int month, int day, int hour, int minute) {
        std::tm local{};
        // std::tm counts years from 1900 and months from 0, so 2023 and 3 are stored as 123 and 2.
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        // A negative value lets mktime work out whether daylight saving applies on that date; a
        // fixed 0 could shift a summer time by an hour.
        local.tm_isdst = -1;
        const std::time_t when = std::mktime(&local);
        const utimbuf times{when, when};
        ASSERT_EQ(utime(name.c_str(), &times), 0);
    }
    std::vector<std::string> screen_rows() const {
        std::vector<std::string> rows;
        // Graphics mode has 30 text rows, the other case 25. Screen rows count from 1 and the
        // vector from 0, so rows[23] is screen row 24.
        const int count = screen.frame.mode == DisplayMode::graphics ? 30 : 25;
        for (int row = 1; row <= count; ++row) rows.push_back(row_text(screen, row));
        return rows;
    }
};

std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "rivi " + std::to_string(i) + "\r\n";
    return text;
}

TEST_F(Command, type_shows_the_text_with_tabs_and_ends_at_1a) {
    // Tabs go to the next multiple of eight: "Matti" fills columns 1 to 5, "3" lands in column 9,
    // the second tab reaches column 17, and the text's own space puts "12" in column 18. The 0x1a
    // byte ends the text, so " hidden" is not shown, yet the cursor still moves to the start of
    // row 4.
    write("tilasto.dat", "Matti\t3\t 12\r\nab\tc\nlast\x1a hidden\r\n");
    run_command(screen, "type tilasto.dat | more");
    EXPECT_EQ(row_text(screen, 1), "Matti   3        12");
    EXPECT_EQ(row_text(screen, 2), "ab      c");
    EXPECT_EQ(row_text(screen, 3), "last");
    EXPECT_EQ(row_text(screen, 4), "");
    EXPECT_EQ(screen.console.row, 4);
    EXPECT_EQ(screen.console.column, 1);
}

TEST_F(Command, type_pages_a_screenful_at_a_time) {
    write("tilasto.dat", numbered_lines(30));
    std::vector<std::vector<std::string>> at_prompt;
    // Copies the screen at each wait, so the size of at_prompt is also the number of pauses.
    headless.record.on_wait = [&] { at_prompt.push_back(screen_rows()); };
    headless.type({"x"});
    // Capitals, extra spaces and a missing space around the bar are all accepted.
    run_command(screen, "  TYPE  TILASTO.DAT|More ");
    ASSERT_EQ(at_prompt.size(), 1u);
    EXPECT_EQ(at_prompt[0][0], "rivi 1");
    EXPECT_EQ(at_prompt[0][23], "rivi 24");
    EXPECT_EQ(at_prompt[0][24], "-- More --");
    // The prompt is gone; the rest follows.
    const std::vector<std::string> rows = screen_rows();
    EXPECT_EQ(rows[0], "rivi 7");
    EXPECT_EQ(rows[23], "rivi 30");
    EXPECT_EQ(rows[24], "");
    EXPECT_TRUE(device.input.keyboard.keys.empty());
}

TEST_F(Command, type_pauses_only_when_more_follows) {
    // A page is 24 rows, with row 25 for the prompt. Exactly 24 or 48 lines end on a page boundary
    // and need no further pause; one line more does.
    const struct { int lines, pauses; } cases[] = {{24, 0}, {25, 1}, {48, 1}, {49, 2}};
    for (const auto& c : cases) {
        write("t.txt", numbered_lines(c.lines));
        // One key for each expected pause. With the shift press behind them, exactly one event
        // left over means that the pauses took their own keys and nothing else.
        headless.type(std::vector<std::string>(c.pauses, "k"));
        headless.feed("+1000 key shift\n");  // a press no pause may take
        locate(screen, 1, 1);
        run_command(screen, "type t.txt | more");
        EXPECT_EQ(device.events_left(), 1u) << c.lines;
        // Empties the queue, so the leftover press cannot reach the next case.
        device.drop_input();
    }
}

TEST_F(Command, type_wraps_long_lines_and_counts_screen_rows) {
    screen.frame.mode = DisplayMode::graphics;
    // The 100 letters take two rows, 80 and 20. The 80 letters fill one row exactly, and the line
    // end after them must not add an empty row, so "c" stands on row 4. The last line has no line
    // end of its own, but the cursor still goes on to row 5.
    write("t.txt", std::string(100, 'a') + "\r\n" + std::string(80, 'b') + "\r\nc");
    run_command(screen, "type t.txt | more");
    EXPECT_EQ(row_text(screen, 1), std::string(80, 'a'));
    EXPECT_EQ(row_text(screen, 2), std::string(20, 'a'));
    EXPECT_EQ(row_text(screen, 3), std::string(80, 'b'));
    EXPECT_EQ(row_text(screen, 4), "c");
    EXPECT_EQ(screen.console.row, 5);
}

TEST_F(Command, failing_and_unknown_commands_only_print) {
    // Only the full forms are accepted: a missing "| more", a missing file name, no space after
    // "type", or a ">" without a target all give the same message. A missing file and a missing
    // directory are told apart.
    const struct {
        const char* command;
        const char* output;
    } cases[] = {
        {"type tilasto.dat | more", "File not found"},
        {"type puuttuu\\tilasto.dat | more", "Path not found"},
        {"type tilasto.dat", "Bad command or file name"},
        {"type | more", "Bad command or file name"},
        {"typetilasto.dat | more", "Bad command or file name"},
        {"del *.kv1", "Bad command or file name"},
        {"dir *.kv*", "Bad command or file name"},
        {"dir *.kv* /p", "Bad command or file name"},
        {"dir *.kv1 >", "Bad command or file name"},
        {"", "Bad command or file name"},
    };
    for (const auto& c : cases) {
        locate(screen, 1, 1);
        // Blanks the row left by the previous case, so a command that prints nothing cannot pass
        // on old text.
        print_text(screen, std::string(80, ' '));
        locate(screen, 1, 1);
        run_command(screen, c.command);
        EXPECT_EQ(row_text(screen, 1), c.output) << c.command;
        EXPECT_EQ(screen.console.row, 2);
    }
    // No case may create a file, not even the one that ends in ">".
    EXPECT_TRUE(fs::is_empty(directory_));
}

TEST_F(Command, dir_wide_lists_matching_names_in_columns) {
    // Six of these match. "x.kv" counts because the last star may match nothing; the name with a
    // leading dot and the directory made below are left out. Six files of 5 bytes give the 30
    // bytes expected.
    for (const char* name : {"rata2.kv2", "rata1.kv1", "Rata2.KV1", "rata1.kv2", "muu.txt",
                             "README", "x.kv", "vanha.kv10", ".piilo.kv1"})
        write(name, "12345");
    fs::create_directory("hakemisto.kv1");
    screen.frame.mode = DisplayMode::graphics;
    run_command(screen, "dir *.kv* /w/p");
    const std::vector<std::string> rows = screen_rows();
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[3], " Directory of " + directory_.string());
    // Each name takes 16 columns, so five fill an 80-column row and the sixth starts a new one.
    EXPECT_EQ(rows[5],
              "RATA1.KV1       RATA1.KV2       RATA2.KV1       RATA2.KV2       VANHA.KV10");
    EXPECT_EQ(rows[6], "X.KV");
    EXPECT_TRUE(whole_match(rows[7], " +6 file\\(s\\) +30 bytes")) << rows[7];
    EXPECT_TRUE(whole_match(rows[8], " +[0-9]+ bytes free")) << rows[8];
    // Five header rows, two name rows and two closing rows put the cursor on row 10.
    EXPECT_EQ(screen.console.row, 10);
}

TEST_F(Command, dir_wide_reports_no_match_and_pauses_per_screenful) {
    run_command(screen, "dir *.kv* /W /P");
    EXPECT_EQ(row_text(screen, 6), "File not found");

    // At five names a row, 110 files make 22 rows.
    for (int i = 0; i < 110; ++i) write("r" + std::to_string(100 + i) + ".kv1", "");
    locate(screen, 1, 1);
    std::vector<std::vector<std::string>> at_prompt;
    headless.record.on_wait = [&] { at_prompt.push_back(screen_rows()); };
    // Two keys for one pause: the second must remain unread, which shows that the command did not
    // wait again.
    headless.type({"a", "b"});
    run_command(screen, "dir *.kv1 /w/p");
    // 5 header rows + 22 name rows + 2 closing rows: one pause after 24 rows.
    ASSERT_EQ(at_prompt.size(), 1u);
    EXPECT_EQ(at_prompt[0][24], "Press any key to continue . . .");
    EXPECT_EQ(at_prompt[0][5].substr(0, 9), "R100.KV1 ");
    EXPECT_EQ(device.events_left(), 2u);  // b, its press and its text, is still to come
    const std::vector<std::string> rows = screen_rows();
    // The 24 rows, the prompt, five more rows and the cursor row make 31, so six scroll off and
    // the prompt moves from row 25 to row 19, index 18.
    EXPECT_EQ(rows[18], "Press any key to continue . . .");  // it stays, scrolled up
    EXPECT_TRUE(whole_match(rows[22], " +110 file\\(s\\) +0 bytes"));
}

// The listing the course-list editor reads: five lines, one per file, the count line.
TEST_F(Command, dir_to_a_file_writes_the_listing) {
    write("rata1.kv1", std::string(1234, 'x'));
    write("Rata10.KV1", "");
    write("pitkanimi12.kv1", "12");
    write("rata1.kv2", "ignored");
    write("a,b.kv1", "");  // would read back as two items
    touch("rata1.kv1", 2023, 3, 5, 14, 7);
    touch("Rata10.KV1", 1999, 12, 31, 0, 5);
    touch("pitkanimi12.kv1", 2001, 1, 2, 12, 30);
    run_command(screen, "dir *.kv1 > #temppi#.dir");
    EXPECT_EQ(screen.console.row, 1);  // nothing shown
    EXPECT_EQ(row_text(screen, 1), "");

    const std::string listing = read("#temppi#.dir");
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Cuts at each CR LF. The loop leaves start just past the last one, so start equals the size
    // only if no text follows the final line end.
    for (std::size_t end; (end = listing.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(listing.substr(start, end - start));
    EXPECT_EQ(start, listing.size()) << "every line ends in CR LF";
    ASSERT_EQ(lines.size(), 10u);
    // The header must hold no comma or quote either, since the reader splits a line into items at
    // them.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lines[i].find_first_of(",\"\n"), std::string::npos) << lines[i];
    EXPECT_EQ(lines[0], "");
    // Files follow the five header lines, sorted by name. A name over eight letters is kept whole
    // and pushes the later columns right. Hours are on a 12-hour clock: 14:07 is 2:07p, 0:05 is
    // 12:05a and 12:30 is 12:30p.
    EXPECT_EQ(lines[5], "PITKANIMI12 KV1         2 01-02-01  12:30p");
    EXPECT_EQ(lines[6], "RATA1    KV1      1234 03-05-23   2:07p");
    EXPECT_EQ(lines[7], "RATA10   KV1         0 12-31-99  12:05a");
    // 1234 + 0 + 2 bytes; the file with a comma in its name is neither listed nor counted.
    EXPECT_TRUE(whole_match(lines[8], " +3 file\\(s\\) +1236 bytes")) << lines[8];
    EXPECT_EQ(lines[8].substr(lines[8].size() - 5), "bytes");
    EXPECT_TRUE(whole_match(lines[9], " +[0-9]+ bytes free"));
}

// Names come out in capitals, the accented letters too: "r\xC3\xA4t\xC3\xA4" on disk is RÄTÄ.
TEST_F(Command, listed_names_are_in_capitals_also_for_accented_letters) {
    write("r\xC3\xA4t\xC3\xA4.kv1", "1");
    run_command(screen, "dir *.kv1 > #temppi#.dir");
    // Names are UTF-8 on disk but one byte a letter in the listing, where 0x8E is Ä. Padding
    // counts letters: four letters and five spaces reach the extension.
    EXPECT_NE(read("#temppi#.dir").find("\r\nR\x8eT\x8e     KV1         1 "), std::string::npos);
    run_command(screen, "dir R\x8e*.KV1 /w/p");  // "RÄ*" matches "rä"
    EXPECT_EQ(row_text(screen, 6), "R\x8eT\x8e.KV1");
}

TEST_F(Command, the_directory_of_a_listing_is_only_a_directory) {
    fs::create_directory("Radat");
    write("Radat/eka.kv1", "1");
    // This is the file that "del eka.kv1" below would remove; the last check shows that it is
    // still there.
    write("eka.kv1", "1");
    // RADAT finds the directory Radat, as case is ignored, and the backslash separates
    // directories.
    run_command(screen, "dir RADAT\\*.kv1 > #temppi#.dir");
    std::string listing = read("#temppi#.dir");
    EXPECT_NE(listing.find("\r\nEKA      KV1         1 "), std::string::npos);
    EXPECT_NE(listing.find("1 file(s)"), std::string::npos);

    // Text that a shell would take as further commands or redirections stays part of the
    // directory name: no such directory, so the listing has no files.
    for (const char* directory : {"x & echo hi > owned\\", "x | del eka.kv1\\", "\"a\",b > c\\",
                                  "$(touch owned)\\", "`touch owned`;\\", "puuttuu\\"}) {
        // Removes the previous listing, so a run that writes nothing cannot pass on the old one.
        fs::remove("#temppi#.dir");
        run_command(screen, std::string("dir ") + directory + "*.kv1 > #temppi#.dir");
        listing = read("#temppi#.dir");
        EXPECT_NE(listing.find("0 file(s)"), std::string::npos) << directory;
        std::size_t lines = 0;
        for (std::size_t i = 0; i + 1 < listing.size(); ++i) lines += listing[i] == '\r';
        // Five header lines and two closing lines, with none for files.
        EXPECT_EQ(lines, 7u) << directory;
        EXPECT_EQ(listing.substr(0, listing.find(" file(s)")).find_first_of(",\""),
                  std::string::npos)
            << directory;
    }
    // No file named "owned" has appeared. Sorting is by byte value, so "#" comes before capitals
    // and capitals before small letters.
    EXPECT_EQ(names_in(), (std::vector<std::string>{"#temppi#.dir", "Radat", "eka.kv1"}));
}

TEST_F(Command, a_listing_that_cannot_be_written_says_so) {
    // The target's directory does not exist, so the file cannot be created.
    run_command(screen, "dir *.kv1 > puuttuu\\#temppi#.dir");
    EXPECT_EQ(row_text(screen, 1), "File creation error");
}

}  // namespace
}  // namespace kuoppala
