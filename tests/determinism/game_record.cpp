// What the game computes, written out so that two builds of it can be compared byte for byte:
//   game_record LIST [GAMES]
// run in a folder that holds the shipped files. It prints, on the game's own code and the
// headless device:
// - for every course of the course list LIST, every direction and every power, the end of one
//   stroke from the start (how the roll ended and the ball's position and direction, as the
//   bits of the floats);
// - for GAMES (default 4) whole games played on random keys and mouse presses from a fixed
//   seed: the ball's place and the stroke's settings at every strike, the exit status, the
//   statistics file and a checksum of the last picture.
// Nothing is timed by a real clock, so the output depends only on how the build computes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/headless_device.h"
#include "course/course_list.h"
#include "game/ball.h"
#include "game/game.h"
#include "game/stages.h"
#include "platform/frame_render.h"
#include "platform/program_exit.h"
#include "platform/script.h"
#include "system/run_error.h"

using namespace kuoppala;

namespace {

std::string bits(float value) {
    std::uint32_t word = 0;  // no std::bit_cast in the browser build's library
    std::memcpy(&word, &value, sizeof word);
    char text[16];
    std::snprintf(text, sizeof text, "%08x", unsigned(word));
    return text;
}

std::string stage_name(Stage stage) {
    switch (stage) {
        case Stage::begin_stroke:
            return "next";
        case Stage::on_ball_holed:
            return "holed";
        case Stage::finish_turn:
            return "limit";
        default:
            return "stage" + std::to_string(int(stage));
    }
}

// FNV-1a over the picture the device would show.
std::uint64_t frame_checksum(const Frame& frame) {
    std::uint64_t hash = 14695981039346656037ULL;
    const auto add = [&hash](std::uint8_t byte) { hash = (hash ^ byte) * 1099511628211ULL; };
    add(std::uint8_t(frame.mode));
    for (std::uint8_t pixel : frame.pixels) add(pixel);
    for (const TextCell& cell : frame.cells) {
        add(cell.character);
        add(cell.attribute);
    }
    for (std::uint8_t character : frame.graphics_text) add(character);
    return hash;
}

std::string file_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return "(none)";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text;
    for (unsigned char c : bytes.str()) {
        char escaped[8];
        if (c >= 32 && c < 127 && c != '\\') {
            text += char(c);
        } else {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
        if (c == '\n') text += '\n';
    }
    return text;
}

struct HeadlessRun {
    explicit HeadlessRun(HeadlessWatcher* watcher = nullptr, const LocalTime& start = {},
                         const std::string& script_text = {}) {
        HeadlessOptions options;
        options.script = parse_script(script_text);
        options.start_time = start;
        options.watcher = watcher;
        device = make_headless_device(options);
        screen = std::make_unique<Screen>();
        screen->device = device.get();
        device->attach(&screen->frame);
    }
    std::unique_ptr<HeadlessDevice> device;
    std::unique_ptr<Screen> screen;
};

// Every direction and power from the start of `course`, each stroke struck by the aiming
// stage's Enter and rolled by the game's motion, the ball then put back at the start.
void record_course_strokes(std::string& out, const std::string& course) {
    HeadlessRun device;
    Screen& screen = *device.screen;
    auto game = std::make_unique<GameState>();
    // The turn of player 1 on hole 2, so that no title screen comes first.
    game->player_count = 1;
    game->current_player = 1;
    game->current_hole = 1;
    game->course_names[2] = course;
    begin_turn(screen, *game);
    const std::vector<std::uint8_t> laid_out(screen.frame.pixels.begin(),
                                             screen.frame.pixels.end());
    const Script enter = parse_script("key Enter\n");

    for (int angle = 0; angle < 360; angle += 5) {
        for (int power = 1; power <= 20; ++power) {
            game->strokes_on_hole[1] = 1;
            game->aim_angle = float(angle);
            game->power = float(power);
            device.device->feed(enter);
            std::string end;
            bool drawn = true;
            try {
                if (aim_and_strike(screen, *game) != Stage::roll_ball)
                    throw std::logic_error("no strike");
                end = stage_name(roll_ball(screen, *game));
            } catch (const RunError& failure) {
                // The ball left the screen: its old place is erased and it is drawn nowhere.
                end = "error" + std::to_string(failure.number);
                drawn = false;
            }
            out += course + " " + std::to_string(angle) + " " + std::to_string(power) + " " + end +
                   " " + bits(game->ball_x) + " " + bits(game->ball_y) + " " + bits(game->ball_dx) +
                   " " + bits(game->ball_dy) + " " + bits(game->strokes_on_hole[1]) + "\n";
            if (drawn) restore_ball_background(screen, *game, game->ball_x, game->ball_y);
            game->ball_x = start_x;
            game->ball_y = start_y;
            capture_ball_background(screen, *game, game->ball_x, game->ball_y);
            draw_ball(screen, game->ball_x, game->ball_y);
        }
    }
    // The balls drawn and erased leave the course as it was laid out.
    for (int i = 0; i < surface_width * 349; ++i)
        if (screen.frame.pixels[std::size_t(i)] != laid_out[std::size_t(i)])
            throw std::logic_error(course + ": the strokes changed the course at pixel " +
                                   std::to_string(i));
}

// The strike's tone: every strike, with the ball where the stroke starts.
struct StrikeWatcher : HeadlessWatcher {
    GameState* game = nullptr;
    std::string* out = nullptr;
    void tone(double start_s, int frequency_hz, double) override {
        if (frequency_hz != 50 || game == nullptr) return;
        const GameState& g = *game;
        char time[32];
        std::snprintf(time, sizeof time, "%.6f", start_s);
        *out += std::string("strike ") + time + " hole " + bits(g.current_hole) + " player " +
                std::to_string(g.current_player) + " stroke " +
                bits(g.strokes_on_hole[std::size_t(g.current_player)]) + " angle " +
                bits(g.aim_angle) + " power " + bits(g.power) + " at " + bits(g.ball_x) + " " +
                bits(g.ball_y) + " towards " + bits(g.ball_dx) + " " + bits(g.ball_dy) + "\n";
    }
};

// A script of random play: the number of players, a key for the title, then aiming keys, mouse
// presses on the gauges and strikes (by Enter or on the course) with waits of every length, so
// that some keys wait in the queue while the ball rolls, and enough of it to end every turn at
// the stroke limit; the name prompts and the statistics pager take what follows.
std::string random_script(std::mt19937& random, int players, int holes) {
    // The generator's own numbers: its distributions differ from one standard library to another.
    const auto pick = [&random] { return int(random() % 100); };
    std::string script =
        "type " + std::to_string(players) + "\nkey Enter\n+1 key Space\n+1 wait 0\n";
    const int strikes = players * holes * 12;
    for (int strike = 0; strike < strikes; ++strike) {
        const int aiming = pick() % 8;
        for (int k = 0; k < aiming; ++k) {
            const int what = pick();
            if (what < 60) {
                const char* keys[] = {"w", "s", "a", "q"};
                script += std::string("key ") + keys[what % 4] + " *" +
                          std::to_string(1 + pick() % 12) + "\n";
            } else if (what < 80) {
                const int buttons = 1 + what % 2;
                script += "mouse 165 407 " + std::to_string(buttons) + "\nmouse 165 407 0\n";
            } else {
                const int buttons = 1 + what % 2;
                script += "mouse 30 407 " + std::to_string(buttons) + "\nmouse 30 407 0\n";
            }
        }
        if (pick() < 70) {
            script += "key Enter\n";
        } else {
            const int x = 50 + pick() * 5;
            const int y = 20 + pick() * 3;
            script += "mouse " + std::to_string(x) + " " + std::to_string(y) + " 1\nmouse " +
                      std::to_string(x) + " " + std::to_string(y) + " 0\n";
        }
        char wait[32];
        std::snprintf(wait, sizeof wait, "+%.2f wait 0\n", 0.05 * (1 + pick() % 90));
        script += wait;
    }
    script += "type Pelaaja\nkey Enter\n";
    for (int k = 0; k < 6 * players + 20; ++k) script += "+0.5 key Enter\n";
    return script;
}

// One game of random play on `command_line` (in capitals, as the game reads it), which plays
// `holes` holes.
void record_random_game(std::string& out, int number, const std::string& command_line, int holes) {
    std::mt19937 random(std::uint32_t(1000 + number));
    const int players = 1 + int(random() % 4);
    std::filesystem::remove("tilasto.dat");
    StrikeWatcher watcher;
    watcher.out = &out;
    LocalTime start;
    start.year = 2026;
    start.month = 12;
    start.day = 24;
    start.hour = 12;
    start.minute = number;
    start.hundredths = int(random() % 100);
    out += "game " + std::to_string(number) + " players " + std::to_string(players) +
           " command line \"" + command_line + "\"\n";
    HeadlessRun device(&watcher, start, random_script(random, players, holes));
    auto game = std::make_unique<GameState>();
    watcher.game = game.get();
    game->command_line = command_line;
    int status = 0;
    try {
        status = run_stages(*device.screen, *game, Stage::start_up);
    } catch (const ProgramExit& exit) {
        status = exit.status;
    }
    char checksum[32];
    std::snprintf(checksum, sizeof checksum, "%016llx",
                  static_cast<unsigned long long>(frame_checksum(device.screen->frame)));
    out += "status " + std::to_string(status) + " holes played " + bits(game->current_hole) +
           " picture " + checksum + "\n";
    if (device.screen->frame.mode == DisplayMode::character)
        out += "screen:\n" + character_screen_text(device.screen->frame);
    out += "tilasto.dat:\n" + file_bytes("tilasto.dat") + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: game_record LIST [GAMES]\n");
        return 2;
    }
    const int games = argc > 2 ? std::stoi(argv[2]) : 4;
    std::string out;
    try {
        for (const std::string& course : read_course_list(argv[1], 200))
            record_course_strokes(out, course);
        // A random draw from the default list, the default list, one course, another list.
        const struct {
            const char* command_line;
            int holes;
        } rounds[] = {{"5", 5}, {"", 9}, {"*SUORA", 1}, {"TOINEN.DAT", 9}};
        for (int number = 1; number <= games; ++number) {
            const auto& round = rounds[(number - 1) % 4];
            record_random_game(out, number, round.command_line, round.holes);
        }
    } catch (const std::exception& failure) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fprintf(stderr, "game_record: %s\n", failure.what());
        return 1;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
