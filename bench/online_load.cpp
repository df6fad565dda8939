// Load on one broker node: ROOMS rooms, each with one writer publishing signed input records at
// RATE a second under the expected-last-subject-sequence guard, and READERS clients per room
// following the room's log with an ordered consumer, as kuoppaverkko does. Prints the delivery
// time from the start of the publish to each reader's callback (median, p99, max) and how many
// deliveries were missed. The clients share CONNECTIONS connections (the broker's load is the
// consumers and the messages, not the sockets of one machine).
//   online_load URL [ROOMS=1000] [READERS=3] [RATE=2] [SECONDS=20] [CONNECTIONS=40]
#include <nats/nats.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/broker.h"
#include "online/record.h"

using namespace kuoppala::online;
using Clock = std::chrono::steady_clock;

namespace {

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

std::mutex latencies_mutex;
std::vector<std::int64_t> latencies;
std::atomic<long> delivered{0};

void on_record(natsConnection*, natsSubscription*, natsMsg* message, void*) {
    const std::string text(natsMsg_GetData(message), std::size_t(natsMsg_GetDataLength(message)));
    natsMsg_Destroy(message);
    // The record's time field holds its publish time on this machine's monotonic clock.
    std::size_t at = 0;
    for (int token = 0; token < 5 && at != std::string::npos; ++token) at = text.find(' ', at + 1);
    if (at == std::string::npos) return;
    const std::int64_t sent = std::atoll(text.c_str() + at + 1);
    if (sent <= 0) return;  // the room's start
    const std::int64_t latency = now_ns() - sent;
    ++delivered;
    const std::lock_guard lock(latencies_mutex);
    latencies.push_back(latency);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "online_load URL [ROOMS] [READERS] [RATE] [SECONDS] [CONNECTIONS]\n");
        return 2;
    }
    const std::string url = argv[1];
    const int rooms = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int readers = argc > 3 ? std::atoi(argv[3]) : 3;
    const double rate = argc > 4 ? std::atof(argv[4]) : 2;
    const double seconds = argc > 5 ? std::atof(argv[5]) : 20;
    const int connection_count = argc > 6 ? std::atoi(argv[6]) : 40;
    nats_SetMessageDeliveryPoolSize(8);

    std::vector<natsConnection*> connections(std::size_t(connection_count), nullptr);
    std::vector<jsCtx*> contexts(connections.size(), nullptr);
    for (std::size_t i = 0; i < connections.size(); ++i) {
        natsOptions* options = nullptr;
        natsOptions_Create(&options);
        natsOptions_SetURL(options, url.c_str());
        natsOptions_UseGlobalMessageDelivery(options, true);
        if (natsConnection_Connect(&connections[i], options) != NATS_OK) {
            std::fprintf(stderr, "no broker at %s\n", url.c_str());
            return 2;
        }
        natsOptions_Destroy(options);
        natsConnection_JetStream(&contexts[i], connections[i], nullptr);
    }
    // The stream, as the clients make it.
    Broker(url).ensure_stream();

    const KeyPair writer = key_pair_from_seed(random_seed());
    struct Room {
        std::string id;
        std::uint64_t last_seq = 0;
        std::uint64_t number = 0;
    };
    std::vector<Room> all(static_cast<std::size_t>(rooms));
    std::vector<natsSubscription*> subscriptions;
    for (int r = 0; r < rooms; ++r) {
        Room& room = all[std::size_t(r)];
        room.id = random_room_id();
        jsCtx* js = contexts[std::size_t(r) % contexts.size()];
        jsPubAck* ack = nullptr;
        const std::string start =
            make_record(Kind::mark, room.id, 1, ++room.number, 0, {}, writer.secret_key);
        const std::string subject = log_subject(room.id);
        if (js_Publish(&ack, js, subject.c_str(), start.data(), int(start.size()), nullptr,
                       nullptr) == NATS_OK) {
            room.last_seq = ack->Sequence;
            jsPubAck_Destroy(ack);
        }
        for (int reader = 0; reader < readers; ++reader) {
            jsSubOptions sub_options;
            jsSubOptions_Init(&sub_options);
            sub_options.Stream = room_stream;
            sub_options.Ordered = true;
            sub_options.Config.DeliverPolicy = js_DeliverAll;
            natsSubscription* subscription = nullptr;
            const std::string filter = "kuoppala.room." + room.id + ".>";
            jsCtx* reader_js = contexts[std::size_t(r * readers + reader + 1) % contexts.size()];
            if (js_Subscribe(&subscription, reader_js, filter.c_str(), on_record, nullptr, nullptr,
                             &sub_options, nullptr) == NATS_OK)
                subscriptions.push_back(subscription);
        }
    }
    std::printf("%d rooms, %zu readers following\n", rooms, subscriptions.size());
    std::fflush(stdout);

    // Writers: each thread serves its share of the rooms at RATE records a second each.
    const int threads = 16;
    std::atomic<long> published{0}, refused{0};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            const auto period = std::chrono::duration<double>(1.0 / rate);
            auto next = Clock::now() +
                        std::chrono::duration_cast<Clock::duration>(period * (double(t) / threads));
            while (Clock::now() < end) {
                std::this_thread::sleep_until(next);
                next += std::chrono::duration_cast<Clock::duration>(period);
                for (int r = t; r < rooms; r += threads) {
                    Room& room = all[std::size_t(r)];
                    const std::string text = make_record(Kind::input, room.id, 1, ++room.number,
                                                         now_ns(), {"key w"}, writer.secret_key);
                    natsMsg* message = nullptr;
                    const std::string subject = log_subject(room.id);
                    natsMsg_Create(&message, subject.c_str(), nullptr, text.data(),
                                   int(text.size()));
                    const std::string expected = std::to_string(room.last_seq);
                    natsMsgHeader_Set(message, "Nats-Expected-Last-Subject-Sequence",
                                      expected.c_str());
                    jsPubAck* ack = nullptr;
                    if (js_PublishMsg(&ack, contexts[std::size_t(r) % contexts.size()], message,
                                      nullptr, nullptr) == NATS_OK) {
                        room.last_seq = ack->Sequence;
                        jsPubAck_Destroy(ack);
                        ++published;
                    } else {
                        ++refused;
                    }
                    natsMsg_Destroy(message);
                }
            }
        });
    }
    for (std::thread& thread : writers) thread.join();
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the last deliveries

    std::vector<std::int64_t> sorted;
    {
        const std::lock_guard lock(latencies_mutex);
        sorted = latencies;
    }
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
        return sorted.empty() ? 0.0
                              : double(sorted[std::size_t(q * double(sorted.size() - 1))]) / 1e6;
    };
    const long expected_deliveries = published.load() * readers;
    std::printf("published %ld records (%ld refused) in %.0f s; delivered %ld of %ld\n",
                published.load(), refused.load(), seconds, delivered.load(), expected_deliveries);
    std::printf("delivery: median %.2f ms, p99 %.2f ms, max %.2f ms\n", at(0.5), at(0.99), at(1.0));
    for (natsSubscription* subscription : subscriptions) natsSubscription_Destroy(subscription);
    for (std::size_t i = 0; i < connections.size(); ++i) {
        jsCtx_Destroy(contexts[i]);
        natsConnection_Destroy(connections[i]);
    }
    return 0;
}
