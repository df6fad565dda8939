// The broker's client on libnats: an ordered push consumer reads the room in the stream's order
// (it recreates itself after a gap or a reconnect), and its callback hands each message to the
// game's thread through a queue.
#include "online/broker.h"

#include <nats/nats.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "online/record.h"

namespace kuoppala::online {

struct Broker::Parts {
    natsOptions* options = nullptr;
    natsConnection* connection = nullptr;
    jsCtx* js = nullptr;
    natsSubscription* subscription = nullptr;
    std::string room;

    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Incoming> queue;
    // The highest stream sequence taken (a consumer made again may deliver some twice), and
    // the highest of the log subject's.
    std::uint64_t last_seq = 0;
    std::uint64_t last_log_seq = 0;
    std::chrono::steady_clock::time_point last_heard = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_check = last_heard;

    bool subscribe(std::uint64_t from_seq);

    // Also when the connection fails half-made (the constructor throws).
    ~Parts() {
        if (subscription != nullptr) {
            natsSubscription_Unsubscribe(subscription);
            natsSubscription_Destroy(subscription);
        }
        if (js != nullptr) jsCtx_Destroy(js);
        if (connection != nullptr) {
            natsConnection_Close(connection);
            natsConnection_Destroy(connection);
        }
        if (options != nullptr) natsOptions_Destroy(options);
    }
};

namespace {

void on_message(natsConnection*, natsSubscription*, natsMsg* message, void* closure) {
    auto& parts = *static_cast<Broker::Parts*>(closure);
    Incoming incoming;
    jsMsgMetaData* meta = nullptr;
    if (natsMsg_GetMetaData(&meta, message) == NATS_OK) {
        incoming.stream_seq = meta->Sequence.Stream;
        jsMsgMetaData_Destroy(meta);
    }
    const char* subject = natsMsg_GetSubject(message);
    const std::string log = log_subject(parts.room);
    incoming.on_log = subject != nullptr && log == subject;
    incoming.data.assign(natsMsg_GetData(message), std::size_t(natsMsg_GetDataLength(message)));
    natsMsg_Destroy(message);
    {
        const std::lock_guard lock(parts.mutex);
        if (incoming.stream_seq <= parts.last_seq) return;  // had it already
        parts.last_seq = incoming.stream_seq;
        if (incoming.on_log) parts.last_log_seq = incoming.stream_seq;
        parts.last_heard = std::chrono::steady_clock::now();
        parts.queue.push_back(std::move(incoming));
    }
    parts.arrived.notify_one();
}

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

bool Broker::Parts::subscribe(std::uint64_t from_seq) {
    if (subscription != nullptr) {
        natsSubscription_Unsubscribe(subscription);
        natsSubscription_Destroy(subscription);
        subscription = nullptr;
    }
    jsSubOptions sub_options;
    jsSubOptions_Init(&sub_options);
    sub_options.Stream = room_stream;
    sub_options.Ordered = true;
    sub_options.Config.DeliverPolicy = from_seq <= 1 ? js_DeliverAll : js_DeliverByStartSequence;
    sub_options.Config.OptStartSeq = from_seq <= 1 ? 0 : from_seq;
    const std::string subject = "kuoppala.room." + room + ".>";
    natsStatus status = NATS_ERR;
    // The first consumer after a change of the stream's leader may time out once: try again.
    for (int attempt = 0; attempt < 3 && status != NATS_OK; ++attempt) {
        jsErrCode error = jsErrCode(0);
        status = js_Subscribe(&subscription, js, subject.c_str(), on_message, this, nullptr,
                              &sub_options, &error);
    }
    return status == NATS_OK;
}

void Broker::follow(const std::string& room) {
    Parts& p = *parts_;
    p.room = room;
    if (!p.subscribe(1)) throw std::runtime_error("huonetta ei voi lukea");
}

void Broker::keep_following() {
    Parts& p = *parts_;
    const auto now = std::chrono::steady_clock::now();
    std::uint64_t taken = 0;
    {
        const std::lock_guard lock(p.mutex);
        if (now - p.last_heard < std::chrono::seconds(2) ||
            now - p.last_check < std::chrono::seconds(2))
            return;
        p.last_check = now;
        taken = p.last_log_seq;
    }
    // A quiet room, or a consumer lost with a node of a cluster: the stream says which.
    try {
        if (last_log_seq(p.room) <= taken) return;
    } catch (const std::runtime_error&) {
        return;  // the broker is away; libnats reconnects
    }
    std::uint64_t from = 0;
    {
        const std::lock_guard lock(p.mutex);
        from = p.last_seq + 1;
    }
    p.subscribe(from);
}

void Broker::read_again_from(std::uint64_t seq) {
    Parts& p = *parts_;
    {
        const std::lock_guard lock(p.mutex);
        p.queue.clear();
        p.last_seq = seq - 1;
        p.last_log_seq = std::min(p.last_log_seq, seq - 1);
    }
    p.subscribe(seq);
}

std::optional<Incoming> Broker::next(std::chrono::milliseconds timeout) {
    Parts& p = *parts_;
    std::unique_lock lock(p.mutex);
    if (!p.arrived.wait_for(lock, timeout, [&] { return !p.queue.empty(); })) return std::nullopt;
    Incoming incoming = std::move(p.queue.front());
    p.queue.pop_front();
    return incoming;
}

PublishResult Broker::publish_log(const std::string& room, const std::string& record,
                                  std::uint64_t last_seq, std::uint64_t& seq, int wait_ms) {
    Parts& p = *parts_;
    natsMsg* message = nullptr;
    const std::string subject = log_subject(room);
    if (natsMsg_Create(&message, subject.c_str(), nullptr, record.data(), int(record.size())) !=
        NATS_OK)
        return PublishResult::failed;
    const std::string expected = std::to_string(last_seq);
    natsMsgHeader_Set(message, "Nats-Expected-Last-Subject-Sequence", expected.c_str());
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
    natsMsg* message = nullptr;
    jsErrCode error = jsErrCode(0);
    const std::string subject = log_subject(room);
    const natsStatus status =
        js_GetLastMsg(&message, parts_->js, room_stream, subject.c_str(), nullptr, &error);
    if (status == NATS_NOT_FOUND || error == JSNoMessageFoundErr) return 0;
    if (status != NATS_OK)
        throw std::runtime_error("huonetta ei voi lukea (" + status_text(status) + ")");
    const std::uint64_t seq = natsMsg_GetSequence(message);
    natsMsg_Destroy(message);
    return seq;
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
