#include "online/room_reader_native.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "online/record.h"

namespace kuoppala::online {

// A live copy as it came: its stream sequence, the sequence of the previous message of its
// subject (0: none), its subject and data.
struct RoomReader::Copy {
    std::uint64_t seq = 0;
    std::uint64_t previous = 0;
    bool on_log = true;
    std::string data;
    // It came before the consumer that reads the gap was made: that consumer delivers the
    // stream's own message of this sequence, so a copy that still does not fit is not one.
    bool covered = false;
};

struct RoomReader::Tag {
    RoomReader* reader;
    int generation;
};

namespace {

std::uint64_t header_number(natsMsg* message, const char* name, bool& present) {
    const char* value = nullptr;
    present = natsMsgHeader_Get(message, name, &value) == NATS_OK && value != nullptr;
    return present ? std::strtoull(value, nullptr, 10) : 0;
}

bool ends_with(const char* text, const std::string& end) {
    const std::string_view subject = text != nullptr ? text : "";
    return subject.size() >= end.size() && subject.substr(subject.size() - end.size()) == end;
}

void stop(natsSubscription* subscription) {
    if (subscription == nullptr) return;
    natsSubscription_Unsubscribe(subscription);
    natsSubscription_Destroy(subscription);
}

}  // namespace

bool republishes_live(const jsStreamConfig* config) {
    return config != nullptr && config->RePublish != nullptr &&
           config->RePublish->Source != nullptr && config->RePublish->Destination != nullptr &&
           std::strcmp(config->RePublish->Source, room_subjects) == 0 &&
           std::strcmp(config->RePublish->Destination, live_subjects) == 0 &&
           !config->RePublish->HeadersOnly;
}

bool stream_republishes(jsCtx* js) {
    jsStreamInfo* info = nullptr;
    if (js_GetStreamInfo(&info, js, room_stream, nullptr, nullptr) != NATS_OK) return false;
    const bool live = republishes_live(info->Config);
    jsStreamInfo_Destroy(info);
    return live;
}

RoomReader::RoomReader(natsConnection* connection, jsCtx* js, std::string room, bool live,
                       std::function<void(Incoming)> take, std::function<void()> wake)
    : connection_(connection),
      js_(js),
      room_(std::move(room)),
      live_(live),
      take_(std::move(take)),
      wake_(std::move(wake)) {}

RoomReader::~RoomReader() {
    stop(consumer_);
    stop(live_subscription_);
}

void RoomReader::consumer_callback(natsConnection*, natsSubscription*, natsMsg* message,
                                   void* closure) {
    const Tag& tag = *static_cast<Tag*>(closure);
    tag.reader->on_consumer(message, tag);
}

void RoomReader::live_callback(natsConnection*, natsSubscription*, natsMsg* message,
                               void* closure) {
    static_cast<RoomReader*>(closure)->on_live(message);
}

bool RoomReader::read_from(std::uint64_t from) {
    Tag* tag = nullptr;
    natsSubscription* old = nullptr;
    {
        const std::lock_guard lock(mutex_);
        tags_.push_back(std::make_unique<Tag>(Tag{this, ++generation_}));
        tag = tags_.back().get();
        catching_up_ = true;
        consumer_done_ = false;
        read_again_from_ = 0;
        consumer_name_.clear();
        old = consumer_;
        consumer_ = nullptr;
    }
    stop(old);
    {
        const std::lock_guard lock(mutex_);
        for (Copy& copy : waiting_) copy.covered = copy.seq >= from;
    }
    // The live copies first, so that whatever is stored after the consumer's last message
    // waits among them.
    if (live_ && live_subscription_ == nullptr) {
        const std::string subject = "kuoppala.live." + room_ + ".>";
        if (natsConnection_Subscribe(&live_subscription_, connection_, subject.c_str(),
                                     live_callback, this) != NATS_OK ||
            natsConnection_Flush(connection_) != NATS_OK) {
            stop(live_subscription_);
            live_subscription_ = nullptr;
            return false;
        }
    }
    // What the consumer must reach: the room's last message now. Anything stored later comes
    // among the live copies. (Its messages' pending counts alone do not tell: nats-server 2.9
    // counts a filtered consumer's pending one too many at times, and it never reaches 0.)
    // No answer: then the pending counts are all there is to go by.
    const auto last = [this](const char* kind) {
        natsStatus status = NATS_OK;
        return last_stored_seq(js_, "kuoppala.room." + room_ + kind, status)
            .value_or(std::numeric_limits<std::uint64_t>::max());
    };
    const std::uint64_t target = live_ ? std::max(last(".log"), last(".hash")) : 0;
    {
        const std::lock_guard lock(mutex_);
        target_ = target;
    }
    jsSubOptions options;
    jsSubOptions_Init(&options);
    options.Stream = room_stream;
    options.Ordered = true;
    options.Config.DeliverPolicy = from <= 1 ? js_DeliverAll : js_DeliverByStartSequence;
    options.Config.OptStartSeq = from <= 1 ? 0 : from;
    // One the broker made but whose answer came too late (tried again below), or a reader's
    // that went away, is dropped by the broker after a few idle seconds.
    options.Config.InactiveThreshold = 5'000'000'000LL;
    const std::string subject = "kuoppala.room." + room_ + ".>";
    natsSubscription* made = nullptr;
    natsStatus status = NATS_ERR;
    // The first consumer after a change of the stream's leader may time out once: try again.
    for (int attempt = 0; attempt < 3 && status != NATS_OK; ++attempt) {
        jsErrCode error = jsErrCode(0);
        status = js_Subscribe(&made, js_, subject.c_str(), consumer_callback, tag, nullptr,
                              &options, &error);
    }
    if (status != NATS_OK) return false;
    {
        const std::lock_guard lock(mutex_);
        consumer_ = made;
    }
    // Nothing to read at all: caught up at once (otherwise the last message says so).
    jsConsumerInfo* info = nullptr;
    if (live_ && natsSubscription_GetConsumerInfo(&info, made, nullptr, nullptr) == NATS_OK) {
        const bool nothing =
            (info->NumPending == 0 && info->Delivered.Consumer == 0) || target < from;
        const std::string name = info->Name != nullptr ? info->Name : "";
        jsConsumerInfo_Destroy(info);
        const std::lock_guard lock(mutex_);
        if (consumer_name_.empty()) consumer_name_ = name;
        if (nothing && tag->generation == generation_ && catching_up_) caught_up();
    }
    return true;
}

void RoomReader::forget_from(std::uint64_t from) {
    const std::lock_guard lock(mutex_);
    last_log_ = std::min(last_log_, from - 1);
    last_hash_ = std::min(last_hash_, from - 1);
}

void RoomReader::on_consumer(natsMsg* message, const Tag& tag) {
    std::uint64_t seq = 0, pending = 1;
    std::string consumer;
    jsMsgMetaData* meta = nullptr;
    if (natsMsg_GetMetaData(&meta, message) == NATS_OK) {
        seq = meta->Sequence.Stream;
        pending = meta->NumPending;
        if (meta->Consumer != nullptr) consumer = meta->Consumer;
        jsMsgMetaData_Destroy(meta);
    }
    const bool on_log = ends_with(natsMsg_GetSubject(message), ".log");
    std::string data(natsMsg_GetData(message), std::size_t(natsMsg_GetDataLength(message)));
    natsMsg_Destroy(message);
    const std::lock_guard lock(mutex_);
    // A stopped consumer's late messages, or the live copies have taken over.
    if (tag.generation != generation_ || !catching_up_) return;
    take_new(on_log, seq, std::move(data));
    consumer_name_ = consumer;
    if (pending == 0 || seq >= target_) caught_up();
}

std::optional<std::uint64_t> last_stored_seq(jsCtx* js, const std::string& subject,
                                             natsStatus& status) {
    natsMsg* message = nullptr;
    jsErrCode error = jsErrCode(0);
    status = js_GetLastMsg(&message, js, room_stream, subject.c_str(), nullptr, &error);
    if (status == NATS_NOT_FOUND || error == JSNoMessageFoundErr) return 0;
    if (status != NATS_OK) return std::nullopt;
    const std::uint64_t seq = natsMsg_GetSequence(message);
    natsMsg_Destroy(message);
    return seq;
}

void RoomReader::on_live(natsMsg* message) {
    Copy copy;
    bool has_seq = false, has_previous = false;
    copy.seq = header_number(message, "Nats-Sequence", has_seq);
    copy.previous = header_number(message, "Nats-Last-Sequence", has_previous);
    copy.on_log = ends_with(natsMsg_GetSubject(message), ".log");
    copy.data.assign(natsMsg_GetData(message), std::size_t(natsMsg_GetDataLength(message)));
    natsMsg_Destroy(message);
    if (!has_seq || !has_previous) return;  // not the stream's copy
    const std::lock_guard lock(mutex_);
    offer(std::move(copy));
}

void RoomReader::offer(Copy copy) {
    if (catching_up_) {
        waiting_.push_back(std::move(copy));
        return;
    }
    const std::uint64_t last = copy.on_log ? last_log_ : last_hash_;
    if (copy.seq <= last) return;  // had it already
    if (copy.previous != last) {
        if (copy.covered) return;  // the stream has no such message
        // Something of this subject was missed: read it again from the stream.
        catching_up_ = true;
        read_again_from_ = last + 1;
        waiting_.push_back(std::move(copy));
        wake_();
        return;
    }
    take_new(copy.on_log, copy.seq, std::move(copy.data));
}

bool RoomReader::take_new(bool on_log, std::uint64_t seq, std::string data) {
    std::uint64_t& last = on_log ? last_log_ : last_hash_;
    if (seq <= last) return false;  // a consumer made again may deliver some twice
    last = seq;
    take_(Incoming{on_log, seq, std::move(data)});
    return true;
}

void RoomReader::caught_up() {
    if (!live_) return;  // the consumer reads on live
    catching_up_ = false;
    consumer_done_ = true;
    std::vector<Copy> copies = std::move(waiting_);
    waiting_.clear();
    for (Copy& copy : copies) offer(std::move(copy));
    wake_();
}

bool RoomReader::tending_due() {
    const std::lock_guard lock(mutex_);
    return consumer_done_ || read_again_from_ != 0;
}

void RoomReader::tend() {
    natsSubscription* done = nullptr;
    std::uint64_t from = 0;
    std::string name;
    {
        const std::lock_guard lock(mutex_);
        from = read_again_from_;
        if (from == 0 && consumer_done_) {
            done = consumer_;
            consumer_ = nullptr;
            consumer_done_ = false;
            name = consumer_name_;
        }
    }
    if (from != 0) {
        read_from(from);
        return;
    }
    stop(done);
    // Removed at once: a consumer left for the broker to drop later goes on costing it a
    // search at every message of the stream until then.
    // A busy broker may not answer in time: ask again (one already gone is not found).
    for (int attempt = 0; attempt < 3 && done != nullptr && !name.empty(); ++attempt) {
        jsErrCode error = jsErrCode(0);
        const natsStatus status =
            js_DeleteConsumer(js_, room_stream, name.c_str(), nullptr, &error);
        if (status == NATS_OK || status == NATS_NOT_FOUND || error == JSConsumerNotFoundErr) break;
    }
}

std::uint64_t RoomReader::last_seq() {
    const std::lock_guard lock(mutex_);
    return std::max(last_log_, last_hash_);
}

std::uint64_t RoomReader::last_log_seq() {
    const std::lock_guard lock(mutex_);
    return last_log_;
}

bool RoomReader::catching_up() {
    const std::lock_guard lock(mutex_);
    return catching_up_;
}

}  // namespace kuoppala::online
