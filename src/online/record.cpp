// Records: their text, their signatures, and the small encodings they are made of.
#include "online/record.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "online/crypto.h"

namespace kuoppala::online {

namespace {

// Turns a record into one line of text and back. make_record joins the tag, kind, room, seat,
// number, time and fields with single spaces, signs that body and appends the signature;
// parse_record takes the line apart and refuses whatever breaks the form, but leaves the signature
// to verify, since the key is the caller's choice. Both directions ask form_of how a field is
// written, so its table and these names must stay in the order of Kind's values. start_info and
// start_fields handle the lists packed inside a start record's fields.
constexpr std::string_view kind_names[] = {"start", "file", "join", "in", "mark", "hand", "hash"};

// How many fields each kind has, and which of them are free text (percent-encoded).
struct KindForm {
    // parse_record refuses any other number of fields, so a caller of make_record must pass
    // exactly this many.
    std::size_t field_count;
    // Indexes count from 0 after the six header tokens: 4 in a start record is token 10 of the
    // body.
    std::vector<std::size_t> text_fields;
};
const KindForm& form_of(Kind kind) {
    static const KindForm forms[] = {
        {6, {0, 4}},  // start: build, clock, seats, keys, command, files
        {3, {0}},     // file: name, sha-256, data
        {1, {}},      // join: session key
        {1, {0}},     // in: script line
        {0, {}},      // mark
        {1, {}},      // hand: seat
        {2, {}},      // hash: hole, sha-256
    };
    return forms[static_cast<int>(kind)];
}

bool is_text_field(Kind kind, std::size_t index) {
    const std::vector<std::size_t>& text = form_of(kind).text_fields;
    return std::find(text.begin(), text.end(), index) != text.end();
}

// Empty pieces are kept: "a,,b" gives three parts and an empty text gives one empty part, which is
// how a doubled separator gets noticed. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? text.npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

template <typename Number>
bool parse_number(std::string_view text, Number& value) {
    // A leading zero is refused except in "0" itself, so 7 cannot also arrive as 07. Signed types
    // still let a minus sign through, so callers check the range.
    if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12x" yields 12 but stops before the end, and a value too large for the type sets the error;
    // both are refused.
    return error == std::errc() && end == text.data() + text.size();
}

// Lower case only, matching what hex_text writes.
bool is_hex(std::string_view text, std::size_t length) {
    return text.size() == length &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string hex_text(std::string_view bytes) {
    constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        // A plain char may be negative, and shifting it would index outside the digits. Byte 0xA7
        // becomes "a7".
        const auto byte = static_cast<unsigned char>(c);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

}  // namespace

KeyPair key_pair_from_seed(const Seed& seed) {
    KeyPair pair;
    pair.public_key = crypto::public_key_of_seed(seed);
    std::copy(seed.begin(), seed.end(), pair.secret_key.begin());
    // The secret key holds the seed in its first 32 bytes and the public key after it.
    std::copy(pair.public_key.begin(), pair.public_key.end(), pair.secret_key.begin() + 32);
    return pair;
}

Seed random_seed() {
    Seed seed;
    crypto::random_bytes(seed.data(), seed.size());
    return seed;
}

// Sixteen random bytes make the 32 hex digits that is_room_id asks for.
std::string random_room_id() {
    unsigned char bits[16];
    crypto::random_bytes(bits, sizeof bits);
    return hex_text(std::string_view(reinterpret_cast<const char*>(bits), sizeof bits));
}

bool is_room_id(std::string_view text) {
    return is_hex(text, 32);
}

std::string base64url(std::string_view bytes) {
    return crypto::to_base64url(bytes);
}

std::optional<std::string> from_base64url(std::string_view text) {
    return crypto::from_base64url(text);
}

std::string percent_encode(std::string_view text) {
    constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Space, '%', ',' and ':' are all outside this set, so encoded text cannot be mistaken for
        // a separator: "key A" becomes "key%20A".
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
            byte == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        }
    }
    return encoded;
}

std::optional<std::string> percent_decode(std::string_view text) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            // A raw space, control character or DEL must come escaped; the decoded result itself
            // may hold any byte.
            if (static_cast<unsigned char>(text[i]) <= ' ' || text[i] == 127) return std::nullopt;
            decoded += text[i];
            continue;
        }
        // Both digits must be there: in "a%4" the '%' is at 1, and 1 + 2 reaches the size 3, so it
        // is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = digit(text[i + 1]), low = digit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::string sha256_hex(std::string_view bytes) {
    return hex_text(crypto::sha256(bytes));
}

std::string log_subject(const std::string& room) {
    return "kuoppala.room." + room + ".log";
}
std::string hash_subject(const std::string& room) {
    return "kuoppala.room." + room + ".hash";
}

std::string make_record(Kind kind, const std::string& room, int seat, std::uint64_t number,
                        std::int64_t time_ns, const std::vector<std::string>& fields,
                        const SecretKey& key) {
    std::string body = std::string(protocol_tag) + ' ' +
                       std::string(kind_names[static_cast<int>(kind)]) + ' ' + room + ' ' +
                       std::to_string(seat) + ' ' + std::to_string(number) + ' ' +
                       std::to_string(time_ns);
    // The '=' keeps an empty text from becoming an empty token, which parse_record refuses. Other
    // fields go in as they are and so must be non-empty and free of spaces.
    for (std::size_t i = 0; i < fields.size(); ++i)
        body += ' ' + (is_text_field(kind, i) ? '=' + percent_encode(fields[i]) : fields[i]);
    return body + ' ' + base64url(crypto::sign(body, key));
}

std::optional<Record> parse_record(std::string_view text) {
    // Base64url has no space, so the last one always parts the body from the signature.
    const std::size_t last_space = text.rfind(' ');
    if (last_space == std::string_view::npos) return std::nullopt;
    Record record;
    // The body is kept as received, not rebuilt from the fields, because verify needs the very
    // bytes that were signed; "%2c" and "%2C" decode alike but sign differently.
    record.body = std::string(text.substr(0, last_space));
    const std::optional<std::string> signature = from_base64url(text.substr(last_space + 1));
    if (!signature || signature->size() != 64) return std::nullopt;
    record.signature = *signature;

    // The tokens point into record.body, which must not change until the fields are copied out.
    const std::vector<std::string_view> tokens = split(record.body, ' ');
    if (tokens.size() < 6 || tokens[0] != protocol_tag) return std::nullopt;
    const auto kind = std::find(std::begin(kind_names), std::end(kind_names), tokens[1]);
    if (kind == std::end(kind_names)) return std::nullopt;
    record.kind = static_cast<Kind>(kind - std::begin(kind_names));
    record.room = std::string(tokens[2]);
    if (!is_room_id(record.room) || !parse_number(tokens[3], record.seat) || record.seat < 1 ||
        record.seat > 9 || !parse_number(tokens[4], record.number) || record.number < 1 ||
        !parse_number(tokens[5], record.time_ns) || record.time_ns < 0)
        return std::nullopt;
    // A mark has no fields, so its body is exactly the six header tokens.
    if (tokens.size() - 6 != form_of(record.kind).field_count) return std::nullopt;
    for (std::size_t i = 6; i < tokens.size(); ++i) {
        if (tokens[i].empty()) return std::nullopt;
        if (is_text_field(record.kind, i - 6)) {
            if (tokens[i][0] != '=') return std::nullopt;
            const std::optional<std::string> decoded = percent_decode(tokens[i].substr(1));
            if (!decoded) return std::nullopt;
            record.fields.push_back(*decoded);
        } else {
            record.fields.emplace_back(tokens[i]);
        }
    }
    return record;
}

// Proves only that the holder of `key` signed this body; whether that key belongs to the record's
// seat is for the caller to settle.
bool verify(const Record& record, const PublicKey& key) {
    return crypto::verify(record.body, record.signature, key);
}

std::optional<StartInfo> start_info(const Record& start) {
    if (start.kind != Kind::start || start.fields.size() != 6) return std::nullopt;
    StartInfo info;
    info.build = start.fields[0];
    std::string clock = start.fields[1];
    // The clock is not a free text field and cannot carry a space, so a 'T' stands at index 10 on
    // the way and is turned back here.
    if (clock.size() != 19 || clock[10] != 'T') return std::nullopt;
    clock[10] = ' ';
    info.clock = clock;
    if (!parse_number(std::string_view(start.fields[2]), info.seats) || info.seats < 1 ||
        info.seats > 9)
        return std::nullopt;
    const std::vector<std::string_view> keys = split(start.fields[3], ',');
    if (keys.size() != std::size_t(info.seats)) return std::nullopt;
    for (const std::string_view text : keys) {
        const std::optional<PublicKey> key = key_from_text<32>(text);
        if (!key) return std::nullopt;
        info.invite_keys.push_back(*key);
    }
    info.command = start.fields[4];
    // Names are percent-encoded inside the list, so the first colon ends the name. At least one
    // file is needed: an empty list splits into one part with no colon and is refused.
    for (const std::string_view pair : split(start.fields[5], ',')) {
        const std::size_t colon = pair.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        const std::optional<std::string> name = percent_decode(pair.substr(0, colon));
        const std::string_view hash = pair.substr(colon + 1);
        if (!name || name->empty() || !is_hex(hash, 64)) return std::nullopt;
        info.files.emplace_back(*name, std::string(hash));
    }
    return info;
}

std::vector<std::string> start_fields(const StartInfo& info) {
    std::string clock = info.clock;
    // A clock of any other length is passed on unchanged, and start_info then refuses it.
    if (clock.size() == 19) clock[10] = 'T';
    std::string keys, files;
    for (const PublicKey& key : info.invite_keys) keys += (keys.empty() ? "" : ",") + key_text(key);
    for (const auto& [name, hash] : info.files)
        files += (files.empty() ? "" : ",") + percent_encode(name) + ':' + hash;
    // The order must match the indexes in start_info and form_of. Build and command stay plain
    // here because make_record encodes them; encoding them twice would leave escapes in the parsed
    // text.
    return {info.build, clock, std::to_string(info.seats), keys, info.command, files};
}

std::string build_identity() {
    return "kuoppa-1.12+verkko1";
}

}  // namespace kuoppala::online
