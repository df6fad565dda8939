#include "online/room_log.h"

namespace kuoppala::online {

std::optional<Record> RoomLog::accept(std::string_view text) {
    std::optional<Record> record = parse_record(text);
    if (!record || record->room != room_ || record->kind == Kind::hash) return std::nullopt;
    const int seat = record->seat;

    if (!start_) {
        // Only a start can open the log: seat 1's first record, signed by the invite key it names.
        if (record->kind != Kind::start || seat != 1 || record->number != 1) return std::nullopt;
        std::optional<StartInfo> info = start_info(*record);
        if (!info || !verify(*record, info->invite_keys[0])) return std::nullopt;
        start_ = std::move(info);
        last_number_[1] = 1;
        return record;
    }
    if (record->kind == Kind::start || seat > start_->seats) return std::nullopt;
    // The key the record must be signed with: the invite key for files and joins, else the
    // session key of the seat's join.
    const bool by_invite = record->kind == Kind::file || record->kind == Kind::join;
    const std::optional<PublicKey> key =
        by_invite ? std::optional<PublicKey>(start_->invite_keys[seat - 1]) : session_keys_[seat];
    if (record->number != last_number_[seat] + 1) {
        if (record->number > last_number_[seat] + 1 && key && verify(*record, *key)) missed_ = true;
        return std::nullopt;
    }
    if (!key || (record->kind == Kind::file && seat != 1) || !verify(*record, *key))
        return std::nullopt;

    if (record->kind == Kind::file) {
        const std::string& name = record->fields[0];
        const std::optional<std::string> data = from_base64url(record->fields[2]);
        bool named = false;
        for (const auto& [listed, hash] : start_->files)
            named = named || (listed == name && hash == record->fields[1]);
        if (!named || !data || sha256_hex(*data) != record->fields[1] || files_.count(name))
            return std::nullopt;
        files_[name] = *data;
    } else if (record->kind == Kind::join) {
        const std::optional<PublicKey> session = key_from_text<32>(record->fields[0]);
        // A seat is bound once; a second join (another tab, another key) is refused.
        if (!session || session_keys_[seat]) return std::nullopt;
        session_keys_[seat] = session;
    }
    last_number_[seat] = record->number;
    return record;
}

std::optional<Record> RoomLog::accept_hash(std::string_view text) {
    std::optional<Record> record = parse_record(text);
    if (!record || record->room != room_ || record->kind != Kind::hash || !start_ ||
        record->seat > start_->seats || !session_keys_[record->seat] ||
        !verify(*record, *session_keys_[record->seat]))
        return std::nullopt;
    return record;
}

}  // namespace kuoppala::online
