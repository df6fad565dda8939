/*
 * Covers readers that split a file or a string into text and numeric items, and writers that make
 * or extend files with CR LF lines. The item rules are tested on strings, with no file involved;
 * the file tests add name matching, replacing, appending and the length limit. Reading goes item
 * by item with at_end_of_file asked in between, since a read at the end raises input_past_end.
 */
#include "course/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "system/run_error.h"

namespace kuoppala {
namespace {

using TextFile = testing::InTempDirectory;
using testing::error_of;

// Items read as a list is read: one item, then the end test, until the end.
std::vector<std::string> items_of(const std::string& content) {
    TextReader reader = text_reader_from(content);
    std::vector<std::string> items;
    // Reading comes before the test, so content with no item at all throws here and never gives an
    // empty vector.
    do items.push_back(read_text_item(reader));
    while (!at_end_of_file(reader));
    return items;
}

TEST(TextItems, item_rules) {
    using Items = std::vector<std::string>;
    // A CR LF is used up with the item it ends: A and B, each with its CR LF, give two items and
    // no empty third, while one more CR LF adds that third.
    const struct {
        const char* what;
        std::string content;
        Items items;
    } cases[] = {
        {"two lines", "A\r\nB\r\n", {"A", "B"}},
        {"a further empty line", "A\r\nB\r\n\r\n", {"A", "B", ""}},
        {"blanks around", " RATA1  \r\n", {"RATA1"}},
        {"tab and line feeds before", "\t\n\nRATA1\r\n", {"RATA1"}},
        {"a comma separates", "A,B\r\n", {"A", "B"}},
        {"an inner blank stays", "A B\r\n", {"A B"}},
        {"line feeds only join lines", "A\nB\nC\n", {"ABC"}},
        {"a line feed drops a carriage return after it", "A\n\rB\r\n", {"AB"}},
        {"last line without a line end", "A\r\nB", {"A", "B"}},
        {"quoted with comma and line end", "\"X, Y\r\nZ\"  ,W\r\n", {"X, Y\r\nZ", "W"}},
        {"quoted then line end", "\" Q \"\r\nR\r\n", {" Q ", "R"}},
        {"byte 1A ends the data", std::string("A\r\n\x1A") + "B\r\n", {"A"}},
        {"1A inside an item", std::string("AB\x1A") + "C", {"AB"}},
        {"code page 437 bytes", "R\x8eT\x8e\r\n", {"R\x8eT\x8e"}},
        {"empty lines give empty items", "\r\n\r\nA\r\n", {"", "", "A"}},
    };
    for (const auto& c : cases) EXPECT_EQ(items_of(c.content), c.items) << c.what;
}

TEST(TextItems, reading_past_the_end) {
    TextReader empty = text_reader_from("");
    EXPECT_TRUE(at_end_of_file(empty));
    EXPECT_EQ(error_of([&] { read_text_item(empty); }), error::input_past_end);
    // The failed read leaves the reader at its end, so a read of the other kind fails the same
    // way.
    EXPECT_EQ(error_of([&] { read_numeric_item(empty); }), error::input_past_end);

    TextReader one = text_reader_from("A\r\n");
    EXPECT_EQ(read_text_item(one), "A");
    EXPECT_TRUE(at_end_of_file(one));
    EXPECT_EQ(error_of([&] { read_text_item(one); }), error::input_past_end);

    // Byte 1A in first place leaves nothing to read, though an A follows it.
    TextReader end_byte = text_reader_from("\x1A\r\nA");
    EXPECT_TRUE(at_end_of_file(end_byte));
}

// Numbers part at blanks where text does not: 3 4 gives two values, while A B is one text. ABC and
// an empty line both give 0, and 7X gives 7 with the X skipped.
TEST(TextItems, numeric_items) {
    const struct {
        std::string content;
        std::vector<double> values;
    } cases[] = {
        {"150\r\n", {150}}, {"  12.5,3\r\n", {12.5, 3}}, {"3 4\r\n", {3, 4}},
        {"3   ,4", {3, 4}}, {"-2E2\r\n", {-200}},        {"ABC\r\n", {0}},
        {"7X\r\n", {7}},    {"\r\n5\r\n", {0, 5}},
    };
    for (const auto& c : cases) {
        TextReader reader = text_reader_from(c.content);
        std::vector<double> values;
        do values.push_back(read_numeric_item(reader));
        while (!at_end_of_file(reader));
        EXPECT_EQ(values, c.values) << c.content;
    }
}

TEST_F(TextFile, lines_are_written_with_crlf_and_replace_the_file) {
    // The old content is 28 bytes and the new 11, so a file not cut short would show its old tail.
    write_text("randomra.ta", "OLD CONTENT THAT IS LONGER\r\n");
    TextWriter writer = create_text_file("RANDOMRA.TA");
    write_text_line(writer, "A");
    write_text_line(writer, "");
    write_text_line(writer, "R\x8eT\x8e");
    close_text_file(writer);
    const std::string expected = "A\r\n\r\nR\x8eT\x8e\r\n";
    EXPECT_EQ(bytes_of("randomra.ta"), std::vector<std::uint8_t>(expected.begin(), expected.end()));
    // The name in capitals reached the existing file, which keeps its small letters; no second
    // file appears.
    EXPECT_EQ(names_in(), std::vector<std::string>{"randomra.ta"});

    // An empty list is an empty file.
    TextWriter nothing = create_text_file("tyhja");
    close_text_file(nothing);
    EXPECT_TRUE(bytes_of("tyhja").empty());

    TextReader reader = open_text_file("randomra.ta");
    EXPECT_EQ(read_text_item(reader), "A");
    EXPECT_EQ(error_of([] { open_text_file("missing"); }), error::file_not_found);
}

TEST_F(TextFile, items_are_read_piece_by_piece_up_to_the_longest_text) {
    // Items that cross the pieces the file is read in, then the longest item there can be.
    std::string content;
    for (int i = 0; i < 3000; ++i) content += "RATA" + std::to_string(i) + "\r\n";
    content += std::string(longest_text_item, 'x') + "\r\n";
    write_text("pitka.dat", content);
    TextReader reader = open_text_file("pitka.dat");
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(read_text_item(reader), "RATA" + std::to_string(i));
    EXPECT_EQ(read_text_item(reader).size(), longest_text_item);
    EXPECT_TRUE(at_end_of_file(reader));
    // One byte more, plain or quoted, or a 2 GiB file of zero bytes: refused at once.
    for (const std::string& item : {std::string(longest_text_item + 1, 'x'),
                                    "\"" + std::string(longest_text_item + 1, 'x') + "\""}) {
        write_text("liian.dat", item + "\r\n");
        TextReader too_long = open_text_file("liian.dat");
        EXPECT_EQ(error_of([&] { read_text_item(too_long); }), error::bad_file_mode);
    }
    write_text("iso.dat", "");
    // The file grows with zero bytes to 2,147,483,648. No separator occurs in it, so seeking the
    // item's end before checking its length would take in the whole file. The cast widens the
    // shift, which would overflow a 32-bit int.
    std::filesystem::resize_file("iso.dat", std::uintmax_t(2) << 30);
    TextReader huge = open_text_file("iso.dat");
    EXPECT_EQ(error_of([&] { read_text_item(huge); }), error::bad_file_mode);
}

TEST_F(TextFile, append_adds_one_line) {
    // The first call makes the file, as none exists yet; the second finds it despite the capitals.
    append_text_line("tilasto.dat", "eka");
    append_text_line("TILASTO.DAT", "toka");
    const std::string expected = "eka\r\ntoka\r\n";
    EXPECT_EQ(bytes_of("tilasto.dat"), std::vector<std::uint8_t>(expected.begin(), expected.end()));
}

}  // namespace
}  // namespace kuoppala
