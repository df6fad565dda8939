// What the browser's online test needs from native code:
//   online_web_fixture files DIR        the two-hole game's files (the settings, the pictures,
//                                       courses REIKA1 and REIKA2, the list kaksi.dat) in DIR
//   online_web_fixture other-build URL  publishes the start of a room made by another build of
//                                       the game to the broker at URL and prints the room's id
//   online_web_fixture delete-stream URL
//                                       tries to remove the rooms' stream: 0 when the broker
//                                       refused and the stream is still there
//   online_web_fixture leader URL       makes the rooms' stream where it is missing and prints
//                                       the name of the node that leads it, once one does; 1
//                                       when the stream is not kept on three nodes
//   online_web_fixture out-of-turn URL ROOM SEAT SEED
//                                       publishes a key Enter of SEAT, signed with the session
//                                       key of SEED and numbered as the seat's next record, just
//                                       after the log's time, whoever's moment it is
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <thread>

#include <nats/nats.h>

#include "online/broker.h"
#include "online/online_support.h"
#include "online/record.h"
#include "online/room_log.h"

using namespace kuoppala::online;

namespace {

// How many nodes keep the rooms' stream; 0 when the broker does not answer.
int stream_copies(const char* url) {
    natsConnection* connection = nullptr;
    jsCtx* js = nullptr;
    jsStreamInfo* info = nullptr;
    int copies = 0;
    if (natsConnection_ConnectTo(&connection, url) == NATS_OK &&
        natsConnection_JetStream(&js, connection, nullptr) == NATS_OK &&
        js_GetStreamInfo(&info, js, room_stream, nullptr, nullptr) == NATS_OK)
        copies = info->Cluster != nullptr ? 1 + info->Cluster->ReplicasLen : 1;
    if (info != nullptr) jsStreamInfo_Destroy(info);
    if (js != nullptr) jsCtx_Destroy(js);
    if (connection != nullptr) natsConnection_Destroy(connection);
    return copies;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc == 3 ? argv[1] : "";
    if (what == "files") {
        online_test::write_two_hole_game(argv[2], "kaksi.dat");
        return 0;
    }
    if (what == "other-build") {
        const std::string room = online_test::publish_room_of_another_build(argv[2]);
        if (room.empty()) return 1;
        std::cout << room << '\n';
        return 0;
    }
    if (what == "leader") {
        // A cluster that has just started elects its JetStream leaders within a few seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            try {
                Broker broker(argv[2]);
                broker.ensure_stream();
                if (const std::string leader = broker.stream_leader(); !leader.empty()) {
                    if (stream_copies(argv[2]) != 3) return 1;
                    std::cout << leader << '\n';
                    return 0;
                }
            } catch (const std::runtime_error&) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return 1;
    }
    if (what == "delete-stream") {
        natsConnection* connection = nullptr;
        jsCtx* js = nullptr;
        if (natsConnection_ConnectTo(&connection, argv[2]) != NATS_OK ||
            natsConnection_JetStream(&js, connection, nullptr) != NATS_OK)
            return 2;
        jsErrCode error = jsErrCode(0);
        const natsStatus deleted = js_DeleteStream(js, room_stream, nullptr, &error);
        jsStreamInfo* info = nullptr;
        const bool kept = js_GetStreamInfo(&info, js, room_stream, nullptr, &error) == NATS_OK;
        if (info != nullptr) jsStreamInfo_Destroy(info);
        jsCtx_Destroy(js);
        natsConnection_Destroy(connection);
        return deleted != NATS_OK && kept ? 0 : 1;
    }
    if (std::string(argc == 6 ? argv[1] : "") == "out-of-turn") {
        const std::string room = argv[3];
        const int seat = std::atoi(argv[4]);
        const std::optional<Seed> seed = key_from_text<32>(argv[5]);
        if (!seed) return 2;
        Broker broker(argv[2]);
        broker.follow(room);
        RoomLog log(room);
        std::uint64_t read = 0;
        std::int64_t time_ns = 0;
        // The owner writes all the time: read to the log's end and write, until no one came
        // in between.
        for (int attempt = 0; attempt < 50; ++attempt) {
            const std::uint64_t last = broker.last_log_seq(room);
            while (read < last) {
                std::optional<Incoming> incoming = broker.next(std::chrono::seconds(5));
                if (!incoming) return 1;
                if (!incoming->on_log) continue;
                read = incoming->stream_seq;
                if (std::optional<Record> record = log.accept(incoming->data))
                    time_ns = std::max(time_ns, record->time_ns);
            }
            const std::string text =
                make_record(Kind::input, room, seat, log.next_number(seat), time_ns + 1'000'000,
                            {"key Enter"}, key_pair_from_seed(*seed).secret_key);
            std::uint64_t seq = 0;
            if (broker.publish_log(room, text, read, seq) == PublishResult::ok) return 0;
        }
        return 1;
    }
    std::cerr << "usage: online_web_fixture files DIR | other-build URL | delete-stream URL |"
                 " leader URL | out-of-turn URL ROOM SEAT SEED\n";
    return 2;
}
