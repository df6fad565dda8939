// The course-list editor on the character screen: the course files of a directory, listed
// through the command interpreter into a temporary file, offered in eight columns of twenty,
// ticked with the keys and written as a course list.
#include "editor/course_list_editor.h"

#include <memory>

#include "course/text_file.h"
#include "editor/command_loop.h"
#include "editor/tools.h"
#include "files/file_access.h"
#include "platform/cp437.h"
#include "screen/console.h"
#include "screen/surface.h"
#include "services/command_interpreter.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

constexpr int column_count = 8;
constexpr int rows_per_column = 20;
constexpr int cell_width = 10;

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void delete_if_present(const std::string& name) {
    try {
        delete_file(name);
    } catch (const RunError&) {
        // Already gone.
    }
}

void print_title(Screen& screen, const CourseListState& state) {
    set_color(screen, 15, 1);
    print_text(screen, std::string(80, ' '), true);
    locate(screen, 1, 1);
    print_text(screen, "RatalistaEditori  *  Hakemisto ");
    set_color(screen, 10);
    print_text(screen, state.list_directory, true);
    set_color(screen, 7);
}

// The listing the interpreter wrote. One that is missing because it could not be written (a
// full disk) fails with that failure; one that is there is read as it stands.
TextReader open_listing(int write_failure) {
    try {
        return open_text_file(listing_file);
    } catch (const RunError& failure) {
        if (failure.number == error::file_not_found && write_failure != 0)
            raise_error(write_failure);
        throw;
    }
}

// Five items of heading, then one item per course file until the closing line that ends in
// "bytes"; the cut names go to the name file.
void cut_names(int listing_failure) {
    TextReader listing = open_listing(listing_failure);
    TextWriter names = create_text_file(name_file);
    for (int i = 0; i < 5; ++i) read_text_item(listing);
    do {
        const std::string item = read_text_item(listing);
        if (ends_with(item, "bytes")) break;
        write_text_line(names, cut_listing_name(item));
    } while (!at_end_of_file(listing));
    close_text_file(names);
    delete_file(listing_file);
}

void read_names(Screen& screen, CourseListState& state) {
    TextReader names = open_text_file(name_file);
    do {
        state.entry_count += 1;
        state.course_entries[state.entry_count] = read_text_item(names);
        if (state.entry_count == max_list_entries) {
            print_text(screen, cp437("Ohjelma osaa käsitellä 'vain' 160 rataa..."), true);
        }
    } while (!at_end_of_file(names) && state.entry_count != max_list_entries);
    delete_file(name_file);
}

void draw_list(Screen& screen, const CourseListState& state) {
    locate(screen, 22, 1);
    set_color(screen, 15, 1);
    print_text(screen,
               "[Space] - Valitse/poista  [K] - Valitse kaikki  [L] - Poista kaikki" +
                   std::string(13, ' '),
               true);
    print_text(
        screen,
        cp437("[Nuolinäpp.] - Siirry  [Esc] - Talleta  [!] - Hylkää lista") + std::string(22, ' '),
        true);
    for (int c = 0; c < column_count; ++c) {
        for (int r = 1; r <= rows_per_column; ++r) {
            const int i = rows_per_column * c + r;
            locate(screen, r + 1, cell_width * c + 1);
            set_color(screen, state.selected[i] != 0 ? 14 : 7, i == state.cursor_entry ? 1 : 0);
            // A long name is shown cut, one blank short of the next column; the list gets
            // it whole.
            print_text(screen, state.course_entries[i].substr(0, cell_width - 1), true);
        }
    }
}

void clamp_entry(CourseListState& state) {
    if (state.cursor_entry < 1) state.cursor_entry = 1;
    if (state.cursor_entry > max_list_entries) state.cursor_entry = max_list_entries;
    if (state.cursor_entry > state.entry_count) state.cursor_entry = state.entry_count;
}

[[noreturn]] void discard_list(Screen& screen) {
    set_color(screen, 7, 0);
    clear_screen(screen);
    print_text(screen, cp437("Ratalista hylätty..."), true);
    print_text(screen, "", true);
    show_quit_screen(screen);
}

[[noreturn]] void save_list(Screen& screen, const CourseListState& state) {
    set_color(screen, 7, 0);
    clear_screen(screen);
    const std::string list_name = prompt_input_text(
        screen, cp437("Anna ratalistalle nimi (Pelkkä [Enter] - hylkää listan) :> "), false);
    if (list_name.empty()) discard_list(screen);
    print_text(screen, "", true);
    print_text(
        screen,
        cp437("Käynnistä Kuoppala komennolla 'KUOPPA ") + list_name + cp437("' jos haluat käyttää"),
        true);
    print_text(screen, cp437("juuri tekemääsi ratalistaa."), true);
    TextWriter list = create_text_file(list_name);
    for (int i = 1; i <= state.entry_count; ++i) {
        if (state.selected[i] == 1)
            write_text_line(list, state.list_directory + state.course_entries[i]);
    }
    close_text_file(list);
    show_quit_screen(screen);
}

}  // namespace

std::string cut_listing_name(const std::string& item) {
    std::size_t end = std::min<std::size_t>(item.size(), 8);
    while (end < item.size() && item[end] != ' ' && item[end] != '\t') ++end;
    return item.substr(0, end);
}

void run_course_list_editor(Screen& screen, const std::string& directory) {
    auto state = std::make_unique<CourseListState>();
    state->list_directory = directory;
    if (!directory.empty() && directory.back() != '\\') state->list_directory += '\\';

    clear_screen(screen);
    run_command(screen, "dir " + state->list_directory + "*.kv1 > " + listing_file);
    const int listing_failure = last_redirection_error();
    print_title(screen, *state);
    try {
        cut_names(listing_failure);
        read_names(screen, *state);
    } catch (...) {
        // The temporary files never outlive the start, not even a failed one.
        delete_if_present(listing_file);
        delete_if_present(name_file);
        throw;
    }

    for (;;) {
        draw_list(screen, *state);
        std::string key;
        while (key.empty()) key = poll_key(screen);
        if (key == key_escape) save_list(screen, *state);
        if (key == "!") discard_list(screen);
        if (key == extended_key(ScanCode::up)) state->cursor_entry -= 1;
        if (key == extended_key(ScanCode::down)) state->cursor_entry += 1;
        if (key == extended_key(ScanCode::left)) state->cursor_entry -= rows_per_column;
        if (key == extended_key(ScanCode::right)) state->cursor_entry += rows_per_column;
        if (key == "k") {
            for (int i = 1; i <= state->entry_count; ++i) state->selected[i] = 1;
        }
        if (key == "l") {
            for (int i = 1; i <= state->entry_count; ++i) state->selected[i] = 0;
        }
        if (key == " ") {
            state->selected[state->cursor_entry] ^= 1;
            discard_waiting_keys(screen);
        }
        clamp_entry(*state);
    }
}

}  // namespace kuoppala
