// The records of an online room: one signed line of text each, what JetStream relays between the
// clients. This file owns their wire form (docs/ONLINE_PROTOCOL.md says the same for other
// clients); the keys, signatures and hashes are behind the seam of crypto.h.
//
// Subjects, all in one stream (room_stream):
//   kuoppala.room.<room>.log   the room's one ordered log: start, file, join, in, mark, hand
//   kuoppala.room.<room>.hash  end-of-hole state hashes (outside the order)
// The stream republishes every message it stores to kuoppala.live.<room>.log / .hash (plain
// subjects, no consumer), where readers that have read the past follow the room live.
// A record is BODY, one space, then SIG: the Ed25519 signature of BODY's exact bytes in
// base64url without padding. BODY is tokens separated by one space:
//   kuoppala1 KIND ROOM SEAT N T FIELD...
// ROOM is 32 lowercase hex digits (128 random bits); SEAT 1-9, the seat that signs; N the
// seat's record number (1, 2, ... over all its log records; hash records number the hole);
// T the game's virtual time in nanoseconds. A free-text field is '=' and the text
// percent-encoded (%XX of its UTF-8 bytes; "=" alone is empty), so no token holds a space.
// Kinds and their fields:
//   start  BUILD CLOCK SEATS KEYS COMMAND FILES   (seat 1, N 1, T 0; signed by seat 1's invite key)
//          KEYS: each seat's invite public key, base64url, comma-separated;
//          CLOCK: the game's start time YYYY-MM-DDTHH:MM:SS; COMMAND: the command tail;
//          FILES: NAME:SHA256HEX pairs, comma-separated (NAME percent-encoded)
//   file   NAME SHA256HEX DATA                    (seat 1; DATA base64url; signed by invite key)
//   join   SESSIONKEY                              (signed by the seat's invite key; T 0)
//   in     LINE       one input-script line: key NAME | type TEXT | mouse X Y B | numlock on|off
//   mark              nothing from the seat before T
//   hand   SEAT       seat 1 plays for the absent SEAT in this moment
//   hash   HOLE SHA256HEX                          (on the hash subject)
// in, mark, hand and hash are signed by the seat's session key (from its join).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kuoppala::online {

inline constexpr const char* protocol_tag = "kuoppala1";
inline constexpr const char* room_stream = "KUOPPALA_ROOMS";
inline constexpr const char* room_subjects = "kuoppala.room.>";
inline constexpr const char* live_subjects = "kuoppala.live.>";

using PublicKey = std::array<unsigned char, 32>;
using SecretKey = std::array<unsigned char, 64>;
using Seed = std::array<unsigned char, 32>;

struct KeyPair {
    PublicKey public_key{};
    SecretKey secret_key{};
};

KeyPair key_pair_from_seed(const Seed& seed);
Seed random_seed();
// 32 lowercase hex digits of 128 random bits.
std::string random_room_id();
bool is_room_id(std::string_view text);

std::string base64url(std::string_view bytes);
std::optional<std::string> from_base64url(std::string_view text);
std::string percent_encode(std::string_view text);
std::optional<std::string> percent_decode(std::string_view text);
std::string sha256_hex(std::string_view bytes);
template <std::size_t N>
std::string key_text(const std::array<unsigned char, N>& key) {
    return base64url(std::string_view(reinterpret_cast<const char*>(key.data()), N));
}
template <std::size_t N>
std::optional<std::array<unsigned char, N>> key_from_text(std::string_view text) {
    const std::optional<std::string> bytes = from_base64url(text);
    if (!bytes || bytes->size() != N) return std::nullopt;
    std::array<unsigned char, N> key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

std::string log_subject(const std::string& room);
std::string hash_subject(const std::string& room);

enum class Kind { start, file, join, input, mark, hand, hash };

struct Record {
    Kind kind = Kind::mark;
    std::string room;
    int seat = 0;
    std::uint64_t number = 0;
    std::int64_t time_ns = 0;
    std::vector<std::string> fields;  // decoded as the kind says (percent-encoded text decoded)
    std::string body;                 // the exact signed bytes
    std::string signature;            // 64 bytes
};

// The wire text of a record of `kind` with `fields` (free text is encoded here), signed.
std::string make_record(Kind kind, const std::string& room, int seat, std::uint64_t number,
                        std::int64_t time_ns, const std::vector<std::string>& fields,
                        const SecretKey& key);

// The record of a wire text, checked for form only (tokens, kind, field count and form); the
// signature is kept for verify(). None for anything malformed.
std::optional<Record> parse_record(std::string_view text);
bool verify(const Record& record, const PublicKey& key);

// A start record's fields, decoded.
struct StartInfo {
    std::string build;
    std::string clock;  // YYYY-MM-DD HH:MM:SS, as the headless clock takes it
    int seats = 0;
    std::vector<PublicKey> invite_keys;  // index 0: seat 1
    std::string command;
    std::vector<std::pair<std::string, std::string>> files;  // name, sha-256 hex
};
std::optional<StartInfo> start_info(const Record& start);
std::vector<std::string> start_fields(const StartInfo& info);

// The build identity: rooms are played only by the same build of the game.
std::string build_identity();

}  // namespace kuoppala::online
