// Whole online games of real programs: kuoppaverkko seats and spectators, headless, relayed by a
// nats-server of the test's own. Two players play two holes, each on their own turns; every
// client must end with the same statistics file and the same final screen, whatever else is
// published to the broker, whenever a spectator comes, and across a restart of the broker.
#include <gtest/gtest.h>
#include <nats/nats.h>

#include <chrono>
#include <thread>

#include "e2e/e2e_support.h"
#include "e2e/game_e2e_support.h"
#include "online/broker.h"
#include "online/online_support.h"
#include "online/record.h"
#include "online/room.h"
#include "online/room_log.h"

namespace fs = std::filesystem;
using namespace online_test;
using namespace kuoppala::online;

namespace {

const std::string a_uml = "\x84", o_uml = "\x94";  // code page 437, as tilasto.dat holds them

// Seat 1 answers the title, holes REIKA1 in one, continues from the standings, takes two
// strokes on REIKA2 (power 1, then 5) and gives its name; the waits of four seconds let a turn's
// end (the holed tune and the two-second pause) pass first. Its lines count only in its own
// moments.
const std::string seat1_script =
    "+0.3 key Space\n"
    "+0.5 key Enter\n"
    "+4 key Enter\n"
    "+0.5 key s *4\n"
    "+0.2 key Enter\n"
    "+0.5 key w *4\n"
    "key Enter\n"
    "+4 key Enter\n"
    "+1 type Voittaja\n"
    "key Enter\n";
// Seat 2 holes each course in one stroke and gives its name.
const std::string seat2_script =
    "+0.5 key Enter\n"
    "+4 key Enter\n"
    "+4 type Toinen\n"
    "key Enter\n";

const std::string expected_statistics_tail_1 =
    " * Voittaja       Reiki" + a_uml + ":  2  Ly" + o_uml + "ntej" + a_uml + ":  3 \r\n";
const std::string expected_statistics_tail_2 =
    " * Toinen       Reiki" + a_uml + ":  2  Ly" + o_uml + "ntej" + a_uml + ":  2 \r\n";

struct Game {
    e2e::TempDir dir;
    NatsServer server{dir / "nats"};
    std::string url = server.url();
    fs::path creator_dir = dir / "seat1", seat2_dir = dir / "seat2";

    Game() {
        fs::create_directories(creator_dir);
        fs::create_directories(seat2_dir);
        write_two_hole_game(creator_dir, "radat.dat");
    }

    std::vector<std::pair<std::string, std::string>> env(const std::string& script_path,
                                                         bool real_time = false) const {
        std::vector<std::pair<std::string, std::string>> list = {
            {"KUOPPALA_DEVICE", "headless"},
            {"KUOPPALA_VERKKO", url},
            {"KUOPPALA_SIVU", "http://127.0.0.1:18790"},
            {"KUOPPALA_CLOCK", game_e2e::clock_start},
            {"KUOPPALA_INPUT", script_path},
        };
        if (real_time) list.emplace_back("KUOPPALA_PACE", "real");
        return list;
    }

    std::string script(const std::string& name, const std::string& text) {
        const fs::path path = dir / name;
        e2e::write_file_bytes(path, text);
        return path.string();
    }

    std::unique_ptr<Process> create(const std::string& script_text = seat1_script,
                                    bool real_time = false) {
        return std::make_unique<Process>(
            KUOPPAVERKKO_BINARY, std::vector<std::string>{"--verkko", "--pelaajia", "2"},
            creator_dir, env(script("seat1.script", script_text), real_time));
    }
    std::unique_ptr<Process> join(const std::string& link, const fs::path& where,
                                  const std::string& script_text = "") {
        fs::create_directories(where);
        return std::make_unique<Process>(
            KUOPPAVERKKO_BINARY, std::vector<std::string>{"--liity", link}, where,
            env(script(where.filename().string() + ".script", script_text)));
    }
};

fs::path game_folder(const fs::path& where, const std::string& room, const std::string& seat) {
    return where / "verkko" / room / seat;
}

// The statistics file a client ended with: `where` its directory, `seat` paikka-N or katsoja.
std::string statistics_of(const fs::path& where, const std::string& room, const std::string& seat) {
    return e2e::read_file_text(game_folder(where, room, seat) / "tilasto.dat");
}

// The final text screen a client leaves on standard output (after the creator's links).
std::string final_screen(const std::string& out) {
    const std::size_t links_end = out.find("katsojat: ");
    return links_end == std::string::npos ? out : out.substr(out.find('\n', links_end) + 1);
}

void expect_finished(Process& process, const char* who) {
    EXPECT_EQ(process.wait(), 0) << who << ": " << process.err();
    EXPECT_EQ(process.err().find("EROTUS"), std::string::npos) << who << ": " << process.err();
}

// The statistics every client must end with: the start clock plus each name prompt's time.
void expect_statistics(const std::string& statistics) {
    ASSERT_EQ(e2e::split_lines(statistics).size(), 2u) << statistics;
    const std::size_t second_line = statistics.find('\n') + 1;
    EXPECT_EQ(statistics.substr(0, 10), "01-02-2003") << statistics;
    EXPECT_EQ(statistics.substr(21, second_line - 21), expected_statistics_tail_1) << statistics;
    EXPECT_EQ(statistics.substr(second_line + 21), expected_statistics_tail_2) << statistics;
}

// Reads the room as any client would, until `done` (given each accepted record, the log so far
// and the record's text) says so, or the time runs out.
template <typename Done>
bool watch_room(Broker& broker, const std::string& room, Done done, double timeout_s) {
    broker.follow(room);
    RoomLog log(room);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    while (std::chrono::steady_clock::now() < deadline) {
        std::optional<Incoming> incoming = broker.next(std::chrono::milliseconds(20));
        if (!incoming) continue;
        std::optional<Record> record =
            incoming->on_log ? log.accept(incoming->data) : log.accept_hash(incoming->data);
        if (record && done(*record, log, incoming->data)) return true;
    }
    return false;
}

// Whether the room's first hole ends (its first hash comes) within 30 s.
bool first_hole_ends(const std::string& url, const std::string& room) {
    Broker broker(url);
    return watch_room(
        broker, room,
        [](const Record& record, const RoomLog&, const std::string&) {
            return record.kind == Kind::hash && record.number == 1;
        },
        30);
}

// Seat 1 (the creator), seat 2 and a spectator, started in that order.
struct Table {
    std::unique_ptr<Process> creator, seat2, spectator;
    RoomLinks links;
};

Table sit_down(Game& game, const std::string& seat1 = seat1_script, bool real_time = false) {
    Table table;
    table.creator = game.create(seat1, real_time);
    table.links = wait_for_links(*table.creator);
    if (table.links.seats.size() != 2) {
        ADD_FAILURE() << table.creator->out() << table.creator->err();
        table.links.seats.resize(2);
    }
    table.seat2 = game.join(table.links.seats[1], game.seat2_dir, seat2_script);
    table.spectator = game.join(table.links.spectators, game.dir / "spectator");
    return table;
}

// Waits for all three: each ends well with the statistics the scripts make, the same bytes on
// every client, and the same final screen. Returns the statistics.
std::string expect_identical_ends(Game& game, Table& table) {
    expect_finished(*table.creator, "seat 1");
    expect_finished(*table.seat2, "seat 2");
    expect_finished(*table.spectator, "spectator");
    const std::string& room = table.links.room;
    const std::string statistics = statistics_of(game.creator_dir, room, "paikka-1");
    expect_statistics(statistics);
    EXPECT_EQ(statistics_of(game.seat2_dir, room, "paikka-2"), statistics);
    EXPECT_EQ(statistics_of(game.dir / "spectator", room, "katsoja"), statistics);
    EXPECT_EQ(final_screen(table.creator->out()), table.spectator->out());
    EXPECT_EQ(table.seat2->out(), table.spectator->out());
    return statistics;
}

}  // namespace

TEST(OnlinePlay, two_seats_and_a_spectator_play_two_holes_and_end_identical) {
    Game game;
    Table table = sit_down(game);
    const RoomLinks& links = table.links;
    const std::string statistics = expect_identical_ends(game, table);
    EXPECT_NE(table.spectator->out().find("Toinen"), std::string::npos);

    // The finished room's spectator link replays the whole game.
    const auto replay = game.join(links.spectators, game.dir / "replay");
    expect_finished(*replay, "replay");
    EXPECT_EQ(statistics_of(game.dir / "replay", links.room, "katsoja"), statistics);
    EXPECT_EQ(replay->out(), table.spectator->out());
    // A second visitor with seat 2's link finds the seat taken and watches instead.
    const auto taken = game.join(links.seats[1], game.dir / "taken");
    expect_finished(*taken, "second visitor of seat 2");
    EXPECT_NE(taken->err().find("paikka 2 on jo varattu"), std::string::npos) << taken->err();
    EXPECT_EQ(taken->out(), table.spectator->out());
}

TEST(OnlinePlay, out_of_turn_forged_and_garbage_records_change_nothing) {
    Game game;
    // Seat 1 plays in real time and leaves the title for two seconds: time enough to publish.
    std::string slow_title = seat1_script;
    slow_title.replace(0, slow_title.find('\n'), "+2 key Space");
    Table table = sit_down(game, slow_title, true);
    const RoomLinks& links = table.links;

    // Once seat 2 has joined, it "presses keys" during seat 1's title and aiming: records
    // signed with seat 2's own key, numbered and timed right, but not its moment.
    Broker broker(game.server.url());
    std::string seat1_first_input;
    std::uint64_t seat2_next = 0;
    const bool joined = watch_room(
        broker, links.room,
        [&](const Record& record, const RoomLog& log, const std::string& text) {
            if (record.kind == Kind::input && record.seat == 1 && seat1_first_input.empty())
                seat1_first_input = text;
            seat2_next = log.next_number(2);
            return record.kind == Kind::join && record.seat == 2;
        },
        10);
    ASSERT_TRUE(joined);
    const fs::path key_file = game.seat2_dir / "verkko" / links.room / "paikka-2.avain";
    const std::optional<Seed> seed =
        key_from_text<32>(e2e::split_lines(e2e::read_file_text(key_file)).at(0));
    ASSERT_TRUE(seed);
    const KeyPair seat2_key = key_pair_from_seed(*seed);
    const KeyPair stranger = key_pair_from_seed(random_seed());
    const std::int64_t soon = 1'000'000;  // 1 ms of the game, later than anything so far
    const std::int64_t month = 30LL * 24 * 3600 * 1'000'000'000;
    std::vector<std::string> forged;
    for (const char* line : {"key s", "key s", "key s", "key s", "key Enter", "key Space"})
        forged.push_back(make_record(Kind::input, links.room, 2, seat2_next++, soon, {line},
                                     seat2_key.secret_key));
    forged.push_back(
        make_record(Kind::mark, links.room, 2, seat2_next++, month, {}, seat2_key.secret_key));
    forged.push_back(
        make_record(Kind::hand, links.room, 2, seat2_next++, soon, {"1"}, seat2_key.secret_key));
    // Not seat 2's own key: claiming seat 1, a stranger's key, no signature at all.
    forged.push_back(
        make_record(Kind::input, links.room, 1, 3, soon, {"key Enter"}, seat2_key.secret_key));
    forged.push_back(make_record(Kind::input, links.room, 2, seat2_next, soon, {"key Enter"},
                                 stranger.secret_key));
    const std::string unsigned_body =
        "kuoppala1 in " + links.room + " 2 " + std::to_string(seat2_next) + " 1000000 =key%20Enter";
    forged.push_back(unsigned_body + " " + base64url(std::string(64, '\0')));
    // A second join of seat 2 with the link's own invite key but another session key.
    const std::optional<Link> seat2_link = parse_link(links.seats[1]);
    ASSERT_TRUE(seat2_link);
    forged.push_back(make_record(Kind::join, links.room, 2, seat2_next, 0,
                                 {key_text(stranger.public_key)},
                                 key_pair_from_seed(*seat2_link->secret).secret_key));
    // Seat 1's own first input again, garbage, and a record too large for the stream.
    if (!seat1_first_input.empty()) forged.push_back(seat1_first_input);
    constexpr char garbage[] = "\x00\xff\x01 not a record";
    forged.push_back(std::string(garbage, sizeof garbage - 1));
    forged.push_back("kuoppala1 " + std::string(200'000, 'x'));
    for (const std::string& text : forged) broker.publish(log_subject(links.room), text);
    expect_identical_ends(game, table);
}

TEST(OnlinePlay, a_seat_whose_hole_ends_otherwise_is_told_of_the_difference) {
    Game game;
    // Seat 1 plays in real time: the first hole ends seconds after seat 2 has joined.
    const auto creator = game.create(seat1_script, true);
    const RoomLinks links = wait_for_links(*creator);
    ASSERT_EQ(links.seats.size(), 2u) << creator->out() << creator->err();
    const auto seat2 = game.join(links.seats[1], game.seat2_dir, seat2_script);
    Broker broker(game.server.url());
    ASSERT_TRUE(watch_room(
        broker, links.room,
        [](const Record& record, const RoomLog&, const std::string&) {
            return record.kind == Kind::join && record.seat == 2;
        },
        10));
    // Seat 2's hash of the first hole, signed with its own key and there before its real one,
    // says its game ended the hole otherwise.
    const fs::path key_file = game.seat2_dir / "verkko" / links.room / "paikka-2.avain";
    const std::optional<Seed> seed =
        key_from_text<32>(e2e::split_lines(e2e::read_file_text(key_file)).at(0));
    ASSERT_TRUE(seed);
    broker.publish(hash_subject(links.room),
                   make_record(Kind::hash, links.room, 2, 1, 0, {"1", std::string(64, '0')},
                               key_pair_from_seed(*seed).secret_key));
    // The game goes on to its end; seat 1 has told its player.
    EXPECT_EQ(creator->wait(), 0) << creator->err();
    EXPECT_EQ(seat2->wait(), 0) << seat2->err();
    EXPECT_NE(creator->err().find("EROTUS: reiän 1 lopussa paikan 2 "), std::string::npos)
        << creator->err();
    EXPECT_EQ(creator->err().find("reiän 2 lopussa"), std::string::npos) << creator->err();
    expect_statistics(statistics_of(game.creator_dir, links.room, "paikka-1"));
}

namespace {

// Plays the game with seat 1 in real time; once the first hole's end is in the room (a seat's
// hash of it), runs `after_first_hole`. Returns the statistics every client ended with.
template <typename Then>
void play_with_a_break(Game& game, Then after_first_hole, bool broker_away = false) {
    const auto creator = game.create(seat1_script, true);
    const RoomLinks links = wait_for_links(*creator);
    ASSERT_EQ(links.seats.size(), 2u) << creator->out() << creator->err();
    const auto seat2 = game.join(links.seats[1], game.seat2_dir, seat2_script);
    ASSERT_TRUE(first_hole_ends(game.url, links.room));
    const std::unique_ptr<Process> late = after_first_hole(links);
    expect_finished(*creator, "seat 1");
    expect_finished(*seat2, "seat 2");
    if (broker_away) {
        // The players are told, and told again when it is back.
        EXPECT_NE(creator->err().find("yhteys välittäjään katkesi"), std::string::npos)
            << creator->err();
        EXPECT_NE(creator->err().find("yhteys välittäjään palasi"), std::string::npos)
            << creator->err();
    }
    const std::string statistics = statistics_of(game.creator_dir, links.room, "paikka-1");
    expect_statistics(statistics);
    EXPECT_EQ(statistics_of(game.seat2_dir, links.room, "paikka-2"), statistics);
    if (late) {
        expect_finished(*late, "late spectator");
        EXPECT_EQ(statistics_of(game.dir / "late", links.room, "katsoja"), statistics);
        EXPECT_EQ(late->out(), seat2->out());
    }
}

}  // namespace

TEST(OnlinePlay, a_spectator_joining_after_the_first_hole_ends_identical) {
    Game game;
    play_with_a_break(game, [&](const RoomLinks& links) {
        return game.join(links.spectators, game.dir / "late");
    });
}

TEST(OnlinePlay, the_game_goes_on_after_the_broker_stops_and_starts_again) {
    Game game;
    play_with_a_break(
        game,
        [&](const RoomLinks&) {
            game.server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            game.server.start();
            return std::unique_ptr<Process>();
        },
        true);
}

TEST(OnlinePlay, seat_1_plays_the_turns_of_a_player_who_never_comes) {
    Game game;
    // Seat 1's script holds both players' moves, in the order of the moments.
    const std::string both =
        "+0.3 key Space\n+0.5 key Enter\n"
        "+4 key Enter\n"  // seat 2's first hole, handed over
        "+4 key Enter\n+0.5 key s *4\n+0.2 key Enter\n+0.5 key w *4\nkey Enter\n"
        "+4 key Enter\n"  // seat 2's second hole
        "+4 key Enter\n+1 type Voittaja\nkey Enter\n"
        "+4 type Toinen\nkey Enter\n";  // seat 2's name
    auto env = game.env(game.script("both.script", both));
    env.emplace_back("KUOPPALA_HAND_OVER_S", "0.5");
    Process creator(KUOPPAVERKKO_BINARY, {"--verkko", "--pelaajia", "2"}, game.creator_dir, env);
    const RoomLinks links = wait_for_links(creator);
    ASSERT_EQ(links.seats.size(), 2u) << creator.out() << creator.err();
    const auto spectator = game.join(links.spectators, game.dir / "spectator");
    expect_finished(creator, "seat 1");
    expect_finished(*spectator, "spectator");
    EXPECT_NE(creator.err().find("pelaaja 2 on poissa"), std::string::npos) << creator.err();
    const std::string statistics = statistics_of(game.creator_dir, links.room, "paikka-1");
    expect_statistics(statistics);
    EXPECT_EQ(statistics_of(game.dir / "spectator", links.room, "katsoja"), statistics);
}

TEST(OnlinePlay, a_player_in_a_window_plays_through_the_log) {
    // Seat 1 in a real SDL window (SDL's dummy drivers): its keys, played in real time, are
    // caught from the window, go to the log and come back; a spectator sees the same game.
    Game game;
    const std::string keys =
        "+1 key Space\n+0.5 key Enter\n+3.5 key Enter\n+1 type Yksin\nkey Enter\n";
    auto env = game.env(game.script("window.script", keys));
    env.emplace_back("KUOPPALA_DEVICE", "sdl");
    env.emplace_back("SDL_VIDEODRIVER", "dummy");
    env.emplace_back("SDL_AUDIODRIVER", "dummy");
    Process creator(KUOPPAVERKKO_BINARY, {"--verkko", "--pelaajia", "1", "*REIKA1"},
                    game.creator_dir, env);
    const RoomLinks links = wait_for_links(creator);
    ASSERT_EQ(links.seats.size(), 1u) << creator.out() << creator.err();
    const auto spectator = game.join(links.spectators, game.dir / "spectator");
    expect_finished(creator, "seat 1");
    expect_finished(*spectator, "spectator");
    const std::string statistics = statistics_of(game.creator_dir, links.room, "paikka-1");
    EXPECT_NE(statistics.find(" * Yksin       Reiki" + a_uml + ":  1  Ly" + o_uml + "ntej" + a_uml +
                              ":  1 \r\n"),
              std::string::npos)
        << statistics;
    EXPECT_EQ(statistics_of(game.dir / "spectator", links.room, "katsoja"), statistics);
}

TEST(OnlinePlay, the_game_goes_on_when_the_clusters_stream_leader_dies) {
    Game game;
    NatsCluster cluster(game.dir / "cluster");
    game.url = cluster.url();
    play_with_a_break(game, [&](const RoomLinks&) {
        Broker broker(game.url);
        const std::string leader = broker.stream_leader();
        EXPECT_FALSE(leader.empty());
        if (!leader.empty()) cluster.kill(leader);
        return std::unique_ptr<Process>();
    });
}

TEST(OnlinePlay, the_rooms_stream_made_while_the_cluster_gathers_its_nodes_outlives_its_leader) {
    // The first client comes while the third node is still starting, to two nodes that have
    // settled as a cluster of two (a few seconds): the stream is made for three nodes once the
    // third is there, never for one, which a crash of that node would take.
    e2e::TempDir dir;
    NatsCluster cluster(dir / "cluster", 2);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::thread third([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        cluster.start("n3");
    });
    Broker(cluster.url()).ensure_stream();
    third.join();
    const std::string leader = Broker(cluster.url()).stream_leader();
    ASSERT_FALSE(leader.empty());
    cluster.kill(leader);
    std::string next;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (next.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        try {
            next = Broker(cluster.url()).stream_leader();
        } catch (const std::runtime_error&) {
        }
    }
    EXPECT_FALSE(next.empty());
    EXPECT_NE(next, leader);
}

TEST(OnlinePlay, bad_links_rooms_and_brokers_get_a_clear_answer) {
    Game game;
    // A room made by another build of the game, with a seat.
    const std::string other_room = publish_room_of_another_build(game.url);
    ASSERT_FALSE(other_room.empty());
    const auto creator = game.create();
    const RoomLinks links = wait_for_links(*creator);
    ASSERT_EQ(links.seats.size(), 2u) << creator->out() << creator->err();
    std::string wrong_key = links.seats[1];
    wrong_key.replace(wrong_key.find("avain=") + 6, 43, key_text(random_seed()));

    const std::string site = "http://127.0.0.1:18790/kuoppa.html";
    const std::string empty_script = game.script("bad.script", "");
    const struct {
        std::string link;
        std::string broker;
        std::string answer;
        std::string script = "";  // the seat's input script; none given: an empty one
    } cases[] = {
        {"kuoppa.html?huone=123", game.url, "virheellinen linkki"},
        {site + "?huone=" + random_room_id(), game.url, "ei ole"},
        {site + "?huone=" + other_room, game.url, "eri versio"},
        {wrong_key, game.url, "linkin avain ei kuulu"},
        {links.spectators, "nats://127.0.0.1:18719", "ei saada yhteyttä"},
        // A script that is not there is an error before the seat is taken.
        {links.seats[1], game.url, "ei voi lukea", (game.dir / "missing.script").string()},
    };
    int number = 0;
    for (const auto& bad : cases) {
        const fs::path where = game.dir / ("bad" + std::to_string(++number));
        fs::create_directories(where);
        auto env = game.env(bad.script.empty() ? empty_script : bad.script);
        env.emplace_back("KUOPPALA_VERKKO", bad.broker);
        Process visitor(KUOPPAVERKKO_BINARY, {"--liity", bad.link}, where, env);
        EXPECT_EQ(visitor.wait(20), 2) << bad.link << ": " << visitor.err();
        EXPECT_NE(visitor.err().find(bad.answer), std::string::npos) << visitor.err();
        EXPECT_FALSE(fs::exists(where / "verkko" / other_room / "katsoja" / "kuoppa.dat"));
    }
    // A room of a folder without the game's files is refused before it is made.
    const fs::path empty = game.dir / "empty";
    fs::create_directories(empty);
    Process maker(KUOPPAVERKKO_BINARY, {"--verkko", "--pelaajia", "1", "*REIKA1"}, empty,
                  game.env(empty_script));
    EXPECT_EQ(maker.wait(20), 2) << maker.out() << maker.err();
    EXPECT_NE(maker.err().find("ei ole pelin tiedostoja"), std::string::npos) << maker.err();
    // The real room is none the worse.
    const auto seat2 = game.join(links.seats[1], game.seat2_dir, seat2_script);
    expect_finished(*creator, "seat 1");
    expect_finished(*seat2, "seat 2");
    expect_statistics(statistics_of(game.seat2_dir, links.room, "paikka-2"));
}

TEST(OnlinePlay, a_seat_that_left_mid_game_rejoins_by_its_link_and_ends_identical) {
    Game game;
    const auto creator = game.create(seat1_script, true);
    const RoomLinks links = wait_for_links(*creator);
    ASSERT_EQ(links.seats.size(), 2u) << creator->out() << creator->err();
    auto seat2 = game.join(links.seats[1], game.seat2_dir, seat2_script);
    // Seat 2 goes away (its program killed) once the first hole is over.
    ASSERT_TRUE(first_hole_ends(game.url, links.room));
    seat2.reset();
    // The same link again: the kept key takes the same seat; the player does the rest.
    const std::string rest = seat2_script.substr(seat2_script.find('\n') + 1);
    seat2 = game.join(links.seats[1], game.seat2_dir, rest);
    expect_finished(*creator, "seat 1");
    expect_finished(*seat2, "seat 2 again");
    EXPECT_EQ(seat2->err().find("varattu"), std::string::npos) << seat2->err();
    const std::string statistics = statistics_of(game.creator_dir, links.room, "paikka-1");
    expect_statistics(statistics);
    EXPECT_EQ(statistics_of(game.seat2_dir, links.room, "paikka-2"), statistics);
}

// A reader follows a room live; its network drops while a record is written, and it comes back
// before the next. The next live copy shows the gap, and the missed record is read again from
// the stream (keep_following is never called here: only that check can find it). A forged copy
// on the live subject claiming a record the stream does not have changes nothing.
TEST(OnlineBroker, a_record_missed_on_the_live_subject_is_read_again_from_the_stream) {
    e2e::TempDir dir;
    NatsServer server(dir / "nats");
    Relay relay(server.port());
    Broker writer(server.url());
    writer.ensure_stream();
    const std::string room = random_room_id();
    std::uint64_t seq = 0;
    auto write = [&](const std::string& text) {
        ASSERT_EQ(writer.publish_log(room, text, seq, seq), PublishResult::ok) << text;
    };
    Broker reader(relay.url());
    std::vector<std::string> read;
    auto read_until = [&](std::size_t count, double timeout_s = 10) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        while (read.size() < count && std::chrono::steady_clock::now() < deadline) {
            if (std::optional<Incoming> incoming = reader.next(std::chrono::milliseconds(20)))
                read.push_back(incoming->data);
        }
        return read;
    };
    using Texts = std::vector<std::string>;

    write("1");
    write("2");
    reader.follow(room);
    EXPECT_EQ(read_until(2), (Texts{"1", "2"}));  // the past
    write("3");
    EXPECT_EQ(read_until(3), (Texts{"1", "2", "3"}));  // live

    relay.cut();
    while (reader.connected()) reader.next(std::chrono::milliseconds(20));
    write("4");
    relay.mend();
    while (!reader.connected()) reader.next(std::chrono::milliseconds(20));
    write("5");
    EXPECT_EQ(read_until(5), (Texts{"1", "2", "3", "4", "5"}));

    natsConnection* forger = nullptr;
    ASSERT_EQ(natsConnection_ConnectTo(&forger, server.url().c_str()), NATS_OK);
    natsMsg* copy = nullptr;
    const std::string live = "kuoppala.live." + room + ".log";
    natsMsg_Create(&copy, live.c_str(), nullptr, "forged", 6);
    natsMsgHeader_Set(copy, "Nats-Sequence", std::to_string(seq + 10).c_str());
    natsMsgHeader_Set(copy, "Nats-Last-Sequence", std::to_string(seq + 9).c_str());
    natsConnection_PublishMsg(forger, copy);
    natsMsg_Destroy(copy);
    natsConnection_Flush(forger);
    natsConnection_Destroy(forger);
    read_until(6, 1);  // a while for the forged copy to pass
    write("6");
    EXPECT_EQ(read_until(6), (Texts{"1", "2", "3", "4", "5", "6"}));
}
