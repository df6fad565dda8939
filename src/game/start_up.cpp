// Start-up: the command line (help, clearing the statistics, one course, a list or a random
// draw), the speed setting of "kuoppa.dat", the course list and the number of players.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "course/course_list.h"
#include "course/text_file.h"
#include "game/stages.h"
#include "game/statistics.h"
#include "platform/cp437.h"
#include "screen/console.h"
#include "screen/number_reading.h"
#include "screen/random.h"
#include "screen/run_error.h"
#include "screen/surface.h"

namespace kuoppala {

namespace {

const char* const default_list = "radat.dat";
const char* const random_list = "randomra.ta";

// A help line of two columns: the option from column 2, its meaning from column 25.
std::string help_columns(const std::string& option, const std::string& meaning) {
    std::string line = " " + option;
    line.resize(24, ' ');
    return line + meaning;
}

std::string title_line(const GameState& game) {
    return "        -=> Kuoppala v" + game.version_text + " <=-";
}

}  // namespace

void show_help_screen(Screen& screen, const GameState& game) {
    const std::string continued(24, ' ');
    const std::string starts = cp437("-> käynnistää Kuoppalan ja ");
    const std::string lines[] = {
        "",
        title_line(game),
        "",
        "KUOPPA <Toiminto>",
        "",
        cp437("Toiminnot :             Mitä tapahtuu :"),
        std::string(22, '-') + "  " + std::string(50, '-'),
        help_columns("?", cp437("-> Tulostaa tämän ruudun")),
        help_columns("<Tiedostonimi>", starts + cp437("käyttää")),
        continued + "ratalistana ko. <Tiedosto>:a",
        help_columns("*<Tiedostonimi>", starts + cp437("käyttää")),
        continued + cp437("pelkästään <Tiedosto>-rataa"),
        help_columns("<Numero>", starts + "arpoo"),
        continued + "RADAT.DAT:sta <Numero>:n verran ratoja",
        help_columns("<Numero> <Tiedosto>", starts + "arpoo"),
        continued + "<Tiedostosta>:sta <Numero>:n verran ratoja",
        help_columns("POISTILASTO", cp437("-> Tyhjentää tilaston")),
        "",
        "",
        std::string(55, ' ') + "- JV",
        "",
    };
    for (const std::string& line : lines) print_text(screen, line, true);
}

void clear_statistics(Screen& screen) {
    print_text(screen, cp437("Tyhjennetäänkö tilasto? (K/E)"), true);
    if (to_small(wait_key(screen)) != 'k') return;
    // Written through the safe replace: a failure leaves the old statistics as they were.
    TextWriter file = create_text_file(statistics_file);
    write_text_line(file, cp437("30-05-2028 * 12:34:56 * Tauno Tuppurain       Reikiä:  50  "
                                "Lyöntejä:  50"));
    close_text_file(file);
    print_text(screen, "Tilasto.dat tyhjennetty!!!", true);
}

void pick_random_courses(Screen& screen, GameState& game, float random_count) {
    // The pool: whatever follows the first space of the command line, else "radat.dat".
    std::string pool_name;
    const std::size_t space = game.command_line.find(' ');
    if (space != std::string::npos) pool_name = game.command_line.substr(space + 1);
    pool_name.erase(0, std::min(pool_name.find_first_not_of(' '), pool_name.size()));
    if (pool_name.empty()) pool_name = default_list;

    seed_random_from_clock(screen);
    std::vector<std::string> pool = read_course_list(pool_name, max_pool);
    const float pool_size = float(pool.size());

    TextWriter drawn = create_text_file(random_list);
    for (float i = 1; i <= random_count; i = i + 1) {
        const std::size_t r = std::size_t(std::floor(random_unit(screen) * pool_size));
        std::string& entry = pool[std::min(r, pool.size() - 1)];
        if (!entry.empty()) {
            write_text_line(drawn, entry);
            entry.clear();
        } else {
            i = i - 1;  // drawn again
        }
        // All taken: stop. (Counting on i reaching random_count would never end for a count
        // too large for a float to step past.)
        bool all_taken = true;
        for (const std::string& name : pool) all_taken = all_taken && name.empty();
        if (all_taken) break;
    }
    close_text_file(drawn);
    game.command_line = random_list;
}

void ask_player_count(Screen& screen, GameState& game) {
    do {
        game.current_hole = 1;
        clear_screen(screen);
        print_text(screen, title_line(game), true);
        game.player_count = prompt_input_integer(screen, "Montako golffaajaa? (max: 9)", true);
    } while (game.player_count < 1 || game.player_count > max_players);
}

Stage game_start_up(Screen& screen, GameState& game) {
    screen.device->set_input_owner(1, InputMoment::prompt);
    std::string& command_line = game.command_line;
    if (command_line == "?" || (!command_line.empty() && command_line[0] == '-')) {
        show_help_screen(screen, game);
        game.exit_status = 0;
        return Stage::end_program;
    }
    // Any positive value is a count, also one too small to draw a single course; the count is
    // a float, and a value too large for one overflows.
    const double count = numeric_value(command_line);
    if (count > 0) {
        if (std::isinf(float(count))) raise_error(error::overflow);
        pick_random_courses(screen, game, float(count));
    }
    if (command_line.empty()) command_line = default_list;
    if (command_line == "POISTILASTO") {
        clear_statistics(screen);
        game.exit_status = 0;
        return Stage::end_program;
    }
    seed_random_from_clock(screen);

    TextReader settings = open_text_file("kuoppa.dat");
    const double delay_count = read_numeric_item(settings);
    if (std::fabs(delay_count) > FLT_MAX) raise_error(error::overflow);
    game.step_delay_count = float(delay_count);

    game.current_hole = 0;
    game.course_count = 0;
    if (command_line[0] == '*') {
        game.course_names[1] = command_line.substr(1);
        game.course_count = 1;
    } else {
        const std::vector<std::string> names = read_course_list(command_line, max_courses);
        for (std::size_t i = 0; i < names.size(); ++i) game.course_names[i + 1] = names[i];
        game.course_count = float(names.size());
    }
    ask_player_count(screen, game);
    return Stage::begin_turn;
}

}  // namespace kuoppala
