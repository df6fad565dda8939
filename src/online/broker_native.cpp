// The broker's client on libnats: the room is read by a RoomReader (the past through an ordered
// consumer, then live through the stream's republished copies), whose callback hands each
// message to the game's thread through a queue.
#include "online/broker.h"

#include <nats/nats.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "online/record.h"
#include "online/room_reader_native.h"

namespace kuoppala::online {

struct Broker::Parts {
    natsOptions* options = nullptr;
    natsConnection* connection = nullptr;
    jsCtx* js = nullptr;
    std::unique_ptr<RoomReader> reader;
    std::string room;

    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Incoming> queue;
    std::atomic<bool> tending{false};  // the reader has work for the game's thread
    std::chrono::steady_clock::time_point last_heard = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_check = last_heard;

    // Also when the connection fails half-made (the constructor throws).
    ~Parts() {
        reader.reset();
        if (js != nullptr) jsCtx_Destroy(js);
        if (connection != nullptr) {
            natsConnection_Close(connection);
            natsConnection_Destroy(connection);
        }
        if (options != nullptr) natsOptions_Destroy(options);
    }
};

namespace {

std::string status_text(natsStatus status) {
    return natsStatus_GetText(status);
}

}  // namespace

Broker::Broker(const std::string& url) : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    natsOptions_Create(&p.options);
    // One address, or a cluster's addresses separated by commas.
    std::vector<std::string> servers;
    for (std::size_t from = 0; from <= url.size();) {
        const std::size_t comma = std::min(url.find(',', from), url.size());
        if (comma > from) servers.push_back(url.substr(from, comma - from));
        from = comma + 1;
    }
    std::vector<const char*> server_texts;
    for (const std::string& server : servers) server_texts.push_back(server.c_str());
    natsOptions_SetServers(p.options, server_texts.data(), int(server_texts.size()));
    natsOptions_SetTimeout(p.options, 3000);
    // Reconnects for ever, quickly: a broker restarted mid-game is met again within a second.
    natsOptions_SetMaxReconnect(p.options, -1);
    natsOptions_SetReconnectWait(p.options, 250);
    natsOptions_SetReconnectBufSize(p.options, 8 * 1024 * 1024);
    const natsStatus status = natsConnection_Connect(&p.connection, p.options);
    if (status != NATS_OK)
        throw std::runtime_error("välittäjään " + url + " ei saada yhteyttä (" +
                                 status_text(status) + ")");
    jsOptions js_options;
    jsOptions_Init(&js_options);
    js_options.Wait = 3000;
    if (natsConnection_JetStream(&p.js, p.connection, &js_options) != NATS_OK)
        throw std::runtime_error("välittäjällä ei ole JetStreamia");
}

Broker::~Broker() = default;

void Broker::ensure_stream() {
    Parts& p = *parts_;
    jsStreamConfig config;
    jsStreamConfig_Init(&config);
    const char* subjects[] = {room_subjects};
    config.Name = room_stream;
    config.Subjects = subjects;
    config.SubjectsLen = 1;
    config.Storage = js_FileStorage;
    config.MaxMsgSize = max_record_bytes;
    config.MaxMsgsPerSubject = max_records_per_subject;
    config.MaxAge = max_room_age_s * 1'000'000'000LL;
    config.Discard = js_DiscardOld;
    // Every stored message again on the live subjects, where readers follow rooms live.
    jsRePublish republish;
    jsRePublish_Init(&republish);
    republish.Source = room_subjects;
    republish.Destination = live_subjects;
    config.RePublish = &republish;
    // Kept on three nodes where the broker is a cluster; a single node keeps one copy. A
    // cluster that is still gathering its nodes has no room for three copies yet, and one
    // still choosing its leader answers late: ask again for a while, for a stream made with
    // one copy would stay so and be lost with its node. Only a cluster that stays smaller
    // than three nodes gets one copy.
    config.Replicas = 3;
    natsStatus status = NATS_ERR;
    const auto gathering = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int attempt = 0; attempt < 100; ++attempt) {
        jsStreamInfo* info = nullptr;
        jsErrCode error = jsErrCode(0);
        if (js_GetStreamInfo(&info, p.js, room_stream, nullptr, &error) == NATS_OK) {
            // A stream made before the live subjects: add them where the broker lets this
            // client change the stream; otherwise its rooms are read through consumers.
            if (!republishes_live(info->Config)) {
                info->Config->RePublish = &republish;
                jsStreamInfo* updated = nullptr;
                if (js_UpdateStream(&updated, p.js, info->Config, nullptr, nullptr) == NATS_OK)
                    jsStreamInfo_Destroy(updated);
                info->Config->RePublish = nullptr;
            }
            jsStreamInfo_Destroy(info);
            return;
        }
        status = js_AddStream(&info, p.js, &config, nullptr, &error);
        if (status == NATS_OK) {
            jsStreamInfo_Destroy(info);
            return;
        }
        const bool late = std::chrono::steady_clock::now() > gathering;
        if (error == JSStreamReplicasNotSupportedErr) {
            config.Replicas = 1;  // a single node
        } else if (error == JSClusterNoPeersErr || error == JSInsufficientResourcesErr) {
            if (late) config.Replicas = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } else if (late && attempt >= 5) {
            break;
        }
    }
    throw std::runtime_error("huoneiden virtaa ei saada luotua (" + status_text(status) + ")");
}

void Broker::follow(const std::string& room) {
    Parts& p = *parts_;
    p.room = room;
    p.reader = std::make_unique<RoomReader>(
        p.connection, p.js, room, stream_republishes(p.js),
        [&p](Incoming incoming) {
            {
                const std::lock_guard lock(p.mutex);
                p.last_heard = std::chrono::steady_clock::now();
                p.queue.push_back(std::move(incoming));
            }
            p.arrived.notify_one();
        },
        [&p] {
            p.tending = true;
            p.arrived.notify_one();
        });
    if (!p.reader->read_from(1)) throw std::runtime_error("huonetta ei voi lukea");
}

void Broker::keep_following() {
    Parts& p = *parts_;
    if (p.reader == nullptr) return;
    if (p.tending.exchange(false)) p.reader->tend();
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(p.mutex);
        if (now - p.last_heard < std::chrono::seconds(2) ||
            now - p.last_check < std::chrono::seconds(2))
            return;
        p.last_check = now;
    }
    const std::uint64_t taken = p.reader->last_log_seq();
    // A quiet room, or messages lost with a node of a cluster or a reconnect (a live copy that
    // would show the gap has not come): the stream says which.
    try {
        if (last_log_seq(p.room) <= taken) return;
    } catch (const std::runtime_error&) {
        return;  // the broker is away; libnats reconnects
    }
    p.reader->read_from(taken + 1);
}

void Broker::read_again_from(std::uint64_t seq) {
    Parts& p = *parts_;
    {
        const std::lock_guard lock(p.mutex);
        p.queue.clear();
    }
    p.reader->forget_from(seq);
    p.reader->read_from(seq);
}

std::optional<Incoming> Broker::next(std::chrono::milliseconds timeout) {
    Parts& p = *parts_;
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (p.tending.exchange(false) && p.reader != nullptr) p.reader->tend();
        std::unique_lock lock(p.mutex);
        if (!p.arrived.wait_until(lock, until,
                                  [&] { return !p.queue.empty() || p.tending.load(); }))
            return std::nullopt;
        if (p.queue.empty()) continue;  // the reader's work first
        Incoming incoming = std::move(p.queue.front());
        p.queue.pop_front();
        return incoming;
    }
}

PublishResult Broker::publish_log(const std::string& room, const std::string& record,
                                  std::uint64_t last_seq, std::uint64_t& seq, int wait_ms) {
    Parts& p = *parts_;
    natsMsg* message = nullptr;
    const std::string subject = log_subject(room);
    if (natsMsg_Create(&message, subject.c_str(), nullptr, record.data(), int(record.size())) !=
        NATS_OK)
        return PublishResult::failed;
    if (last_seq != unguarded) {
        const std::string expected = std::to_string(last_seq);
        natsMsgHeader_Set(message, "Nats-Expected-Last-Subject-Sequence", expected.c_str());
    }
    jsPubOptions options;
    jsPubOptions_Init(&options);
    options.MaxWait = wait_ms;
    jsPubAck* ack = nullptr;
    jsErrCode error = jsErrCode(0);
    const natsStatus status = js_PublishMsg(&ack, p.js, message, &options, &error);
    natsMsg_Destroy(message);
    if (ack != nullptr) {
        seq = ack->Sequence;
        jsPubAck_Destroy(ack);
    }
    if (status == NATS_OK) return PublishResult::ok;
    return error == JSStreamWrongLastSequenceErr ? PublishResult::stale : PublishResult::failed;
}

PublishResult Broker::publish(const std::string& subject, const std::string& record) {
    jsPubOptions options;
    jsPubOptions_Init(&options);
    options.MaxWait = 500;  // the window waits meanwhile; a refused write is tried again
    jsPubAck* ack = nullptr;
    jsErrCode error = jsErrCode(0);
    const natsStatus status = js_Publish(&ack, parts_->js, subject.c_str(), record.data(),
                                         int(record.size()), &options, &error);
    if (ack != nullptr) jsPubAck_Destroy(ack);
    return status == NATS_OK ? PublishResult::ok : PublishResult::failed;
}

std::uint64_t Broker::last_log_seq(const std::string& room) {
    natsStatus status = NATS_OK;
    const std::optional<std::uint64_t> seq = last_stored_seq(parts_->js, log_subject(room), status);
    if (!seq) throw std::runtime_error("huonetta ei voi lukea (" + status_text(status) + ")");
    return *seq;
}

std::string Broker::stream_leader() {
    jsStreamInfo* info = nullptr;
    jsErrCode error = jsErrCode(0);
    if (js_GetStreamInfo(&info, parts_->js, room_stream, nullptr, &error) != NATS_OK) return "";
    std::string leader =
        info->Cluster != nullptr && info->Cluster->Leader != nullptr ? info->Cluster->Leader : "";
    jsStreamInfo_Destroy(info);
    return leader;
}

bool Broker::connected() {
    return natsConnection_Status(parts_->connection) == NATS_CONN_STATUS_CONNECTED;
}

}  // namespace kuoppala::online
