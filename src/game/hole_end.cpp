// Hole end and turn end: the holed picture and tune, the strokes added up, the standings after
// every hole, and at the end of the round the summaries, the name prompts, the statistics
// records and the statistics shown through the command interpreter.
#include <algorithm>
#include <cmath>

#include "course/text_file.h"
#include "game/maus.h"
#include "game/stages.h"
#include "game/statistics.h"
#include "platform/cp437.h"
#include "screen/block_image.h"
#include "screen/command_interpreter.h"
#include "screen/console.h"
#include "screen/random.h"
#include "screen/sound.h"
#include "screen/surface.h"

namespace kuoppala {

// Carries play from a holed ball to the next turn or the end of the program, each stage returning
// the one to run next. on_ball_holed leads to finish_turn, which adds the hole's strokes to the
// player's total and chooses between begin_turn and end_round. The scoreboard and the summaries
// only read those totals. Players count from 1, and end_round writes a record for each before it
// shows the statistics.
const std::array<std::string, 7> joke_names = {
    "",         "Ossi Oksapuunen", "Raiku Rautio", "Toivo Tokee", "Hemmo Halkomaki", "Lenni Lapiot",
    "Urpo Ulo",
};

// Relies on begin_turn having loaded game.holed_image.
Stage on_ball_holed(Screen& screen, GameState& game) {
    put_block(screen, 270, 190, game.holed_image, PutAction::overwrite);
    draw_line(screen, 270, 189, 370, 289, 0, LineShape::box);
    play_notes(screen, "l32cdefg");
    return Stage::finish_turn;
}

void show_scoreboard(Screen& screen, GameState& game) {
    screen.device->set_input_owner(1, InputMoment::standings);
    clear_screen(screen);
    set_color(screen, 3);
    print_text(screen, "", true);
    print_text(screen, "Tilanne : ", true);
    set_color(screen, 7);
    for (int i = 1; i <= game.player_count; ++i) {
        print_text(screen, "Pelaaja");
        print_integer(screen, i);
        print_text(screen, " - ");
        print_float(screen, game.total_strokes[i]);
        print_text(screen, cp437("lyöntiä"), true);
    }
    set_color(screen, 15);
    // Keys typed before the standings appeared are thrown away, so that an old Enter does not
    // dismiss them.
    while (!poll_key(screen).empty()) {
    }
    for (;;) {
        // Reading the mouse first pumps the device, and idles only when no key is waiting. Keys
        // other than Enter are taken and ignored.
        read_mouse(screen, game.last_mouse_reading);
        const std::string key = poll_key(screen);
        if (key == key_enter || game.last_mouse_reading.buttons != 0) break;
    }
}

// Must run once per player and hole, since the strokes are added here. Moving on to the next
// player or hole is left to begin_turn.
Stage finish_turn(Screen& screen, GameState& game) {
    const int player = game.current_player;
    game.total_strokes[player] = game.total_strokes[player] + game.strokes_on_hole[player];
    wait_keypress(screen, 2);
    if (game.current_player == game.player_count) show_scoreboard(screen, game);
    // The click that closed the standings may still be held; waiting for its release keeps it out
    // of the next turn.
    wait_mouse_release(screen, game.last_mouse_reading);
    clear_screen(screen);
    // With 2 players and 3 courses, player 1 on hole 3 still leads to begin_turn; player 2 on hole
    // 3 ends the round.
    if (game.current_hole != game.course_count || game.current_player != game.player_count)
        return Stage::begin_turn;
    return Stage::end_round;
}

namespace {

void append_statistics_record(Screen& screen, GameState& game, int player,
                              const std::string& name) {
    append_text_line(statistics_file,
                     statistics_record(screen.device->local_time(), name, game.course_count,
                                       game.total_strokes[player]));
}

}  // namespace

Stage end_round(Screen& screen, GameState& game) {
    hide_mouse_cursor(screen);
    set_mode(screen, 0);
    for (int p = 1; p <= game.player_count; ++p) {
        screen.device->set_input_owner(p, InputMoment::summary);
        locate(screen, 3, 5);
        print_text(screen, "---- Kuoppala v" + game.version_text + " ----", true);
        locate(screen, 4, 5);
        print_text(screen, "Pelaaja:");
        print_integer(screen, p, true);
        locate(screen, 5, 5);
        print_text(screen, cp437("Reikiä oli "));
        print_float(screen, game.course_count);
        print_text(screen, " kpl ja niihin meni ");
        print_float(screen, game.total_strokes[p]);
        print_text(screen, cp437(" lyöntiä."), true);
        locate(screen, 6, 5);
        // 50 strokes over 20 holes give 2.5 and earn the extra line below; an average of exactly 3
        // does too.
        const float average = game.total_strokes[p] / game.course_count;
        print_text(screen, cp437("Keskimäärin "));
        print_float(screen, average);
        print_text(screen, cp437(" lyöntiä per reikä."), true);
        if (average <= 3) {
            locate(screen, 7, 5);
            print_text(screen, cp437("Ihan hyvä tulos..."), true);
        }
        locate(screen, 8, 5);
        print_text(screen, "Kuoppala v" + game.version_text + " - minigolfia koko porukalle", true);
        locate(screen, 9, 5);
        print_text(screen, cp437("Kiitos pelistä!"), true);
        locate(screen, 11, 5);
        std::string name = prompt_input_text(screen, "Nimesi: ", false);
        if (name.empty()) {
            // A draw of 0 gives 1 and 0.5 gives 4. Just under 1, the float sum can round up to 7,
            // past the last entry, so the index is held to 6. The blank entry 0 is not drawn.
            const int r = int(std::floor(random_unit(screen) * 6.0f + 1.0f));
            name = joke_names[std::size_t(std::min(r, 6))];
        }
        // Written inside the loop, so each record carries the time at which that player's name was
        // given.
        append_statistics_record(screen, game, p, name);
        clear_screen(screen);
    }
    screen.device->set_input_owner(1, InputMoment::pager);
    run_command(screen, "type tilasto.dat | more");
    game.exit_status = 0;
    return Stage::end_program;
}

}  // namespace kuoppala
