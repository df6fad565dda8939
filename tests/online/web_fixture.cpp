// What the browser's online test needs from native code:
//   online_web_fixture files DIR        the two-hole game's files (the settings, the pictures,
//                                       courses REIKA1 and REIKA2, the list kaksi.dat) in DIR
//   online_web_fixture other-build URL  publishes the start of a room made by another build of
//                                       the game to the broker at URL and prints the room's id
#include <filesystem>
#include <iostream>

#include "e2e/e2e_support.h"
#include "e2e/game_e2e_support.h"
#include "online/broker.h"
#include "online/record.h"

namespace fs = std::filesystem;
using namespace kuoppala::online;

int main(int argc, char** argv) {
    const std::string what = argc == 3 ? argv[1] : "";
    if (what == "files") {
        e2e::TempDir scratch;
        game_e2e::write_game_files(scratch, 10);
        game_e2e::write_hole_course(scratch, "REIKA1", 120);
        game_e2e::write_hole_course(scratch, "REIKA2", 250);
        e2e::write_file_bytes(scratch / "kaksi.dat", "REIKA1\r\nREIKA2\r\n");
        fs::create_directories(argv[2]);
        for (const auto& entry : fs::directory_iterator(scratch.path))
            fs::copy_file(entry.path(), fs::path(argv[2]) / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        return 0;
    }
    if (what == "other-build") {
        Broker broker(argv[2]);
        broker.ensure_stream();
        const std::string room = random_room_id();
        const Seed secret = random_seed();
        StartInfo info;
        info.build = "kuoppa-0.9";
        info.clock = game_e2e::clock_start;
        info.seats = 1;
        info.invite_keys = {key_pair_from_seed(secret).public_key};
        info.files = {{"kuoppa.dat", sha256_hex("10\r\n")}};
        std::uint64_t seq = 0;
        if (broker.publish_log(room,
                               make_record(Kind::start, room, 1, 1, 0, start_fields(info),
                                           key_pair_from_seed(secret).secret_key),
                               0, seq) != PublishResult::ok)
            return 1;
        std::cout << room << '\n';
        return 0;
    }
    std::cerr << "usage: online_web_fixture files DIR | other-build URL\n";
    return 2;
}
