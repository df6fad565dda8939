// Text files of any content read item by item, as course lists, "kuoppa.dat" and directory
// listings are: every read moves forward and ends at the end of the data with error 62, numbers
// come out as plain numbers, and reading a list stops at its capacity with error 9.
#include <cmath>

#include "course/course_list.h"
#include "course/text_file.h"
#include "fuzz_support.h"
#include "system/run_error.h"

using namespace kuoppala;
using fuzzing::check;

namespace {

struct Item {
    std::string value;
    bool quoted = false;
};

// Items until the end, as read_course_list does: each read takes at least one byte, and the
// end of the data is reached after at most one read per byte.
std::vector<Item> all_items(const std::string& content) {
    TextReader reader = text_reader_from(content);
    std::vector<Item> items;
    do {
        const std::size_t before = reader.position;
        const std::size_t first = content.find_first_not_of(std::string(" \t\n"), before);
        const bool quoted = first != std::string::npos && content[first] == '"';
        items.push_back({read_text_item(reader), quoted});
        check(reader.position > before, "an item read consumed nothing");
        check(reader.position <= reader.bytes.size(), "an item read ran past the data");
        check(items.size() <= content.size(), "more items than bytes");
    } while (!at_end_of_file(reader));
    return items;
}

void check_items(const std::string& content) {
    TextReader reader = text_reader_from(content);
    if (at_end_of_file(reader)) {
        try {
            read_text_item(reader);
            fuzzing::fail("a read at the end of the data succeeded");
        } catch (const RunError& failure) {
            check(failure.number == error::input_past_end, "the end of the data is not error 62");
        }
        return;
    }
    const std::vector<Item> items = all_items(content);
    std::vector<std::string> values;
    for (const Item& item : items) {
        const std::string& v = item.value;
        if (item.quoted) {
            check(v.find('"') == std::string::npos, "a quoted item holds a quote");
        } else {
            // An unquoted item ends at a comma or CR, drops lone line feeds and its trailing
            // blanks.
            check(v.find_first_of(",\r\n") == std::string::npos,
                  "an unquoted item holds a terminator");
            check(v.empty() || v.back() != ' ', "an item kept a trailing blank");
        }
        values.push_back(v);
    }

    // The list reader sees the same items, or stops at its capacity.
    fuzzing::write_plain_file("liste.dat", content);
    for (const std::size_t capacity : {std::size_t(3), std::size_t(100), std::size_t(200)}) {
        try {
            const std::vector<std::string> list = read_course_list("LISTE.DAT", capacity);
            check(list == values, "the list reader read other items than the item reader");
        } catch (const RunError& failure) {
            check(failure.number == error::subscript_out_of_range && values.size() > capacity,
                  "the list reader failed without too many items", std::to_string(failure.number));
        }
    }
}

// "kuoppa.dat" and other numeric items: a finite number or an infinity, never a NaN, and each
// read moves forward.
void check_numbers(const std::string& content) {
    TextReader reader = text_reader_from(content);
    for (int read = 0; read < 64 && !at_end_of_file(reader); ++read) {
        const std::size_t before = reader.position;
        const double value = read_numeric_item(reader);
        check(!std::isnan(value), "a numeric item read as NaN");
        check(reader.position > before, "a numeric item read consumed nothing");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool entered = (fuzzing::enter_scratch_directory("text-items"), true);
    (void)entered;
    const std::string content(reinterpret_cast<const char*>(data), size);
    check_items(content);
    check_numbers(content);
    return 0;
}
