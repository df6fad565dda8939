#include "online/room.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <stdexcept>

namespace kuoppala::online {

namespace {

// A room's start and files are large and written once: the broker may take its time.
constexpr int creating_wait_ms = 3000;

std::optional<std::string> parameter(const std::string& text, const std::string& name) {
    for (std::size_t at = 0; (at = text.find(name + '=', at)) != std::string::npos; ++at) {
        if (at > 0 && text[at - 1] != '?' && text[at - 1] != '&' && text[at - 1] != '#') continue;
        const std::size_t from = at + name.size() + 1;
        return text.substr(from, text.find_first_of("&#", from) - from);
    }
    return std::nullopt;
}

// The folder `path` and the folders above it, those that are missing. (POSIX calls here, not
// std::filesystem and file streams, which would be the only users of theirs in a page's program.)
void make_folders(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string folder = path.substr(0, at);
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
            throw std::runtime_error("kansiota " + folder + " ei voi tehdä");
    }
}

// Removes `path`, with everything in it when it is a folder; a missing one is no failure.
void remove_tree(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        std::vector<std::string> names;
        if (DIR* folder = ::opendir(path.c_str())) {
            while (const dirent* entry = ::readdir(folder)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(folder);
        }
        for (const std::string& name : names) remove_tree(path + "/" + name);
    }
    if (::remove(path.c_str()) != 0) throw std::runtime_error(path + " ei poistu");
}

// Writes `bytes` as the whole file `path` (made with `mode` when new); false on failure.
bool write_whole_file(const std::string& path, std::string_view bytes, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            ::close(fd);
            return false;
        }
        done += std::size_t(written);
    }
    return ::close(fd) == 0;
}

// The seed on the first line of the file `path`; none when it is missing or holds no key.
std::optional<Seed> read_seed_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[128];  // a key's line is 43 characters
    const ssize_t length = ::read(fd, text, sizeof text);
    ::close(fd);
    if (length <= 0) return std::nullopt;
    const std::string_view line(text, std::size_t(length));
    return key_from_text<32>(line.substr(0, line.find('\n')));
}

void write_seed_file(const std::string& path, const Seed& seed) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) make_folders(path.substr(0, slash));
    const std::string temporary = path + ".uusi";
    // The seat's secret: the user's alone.
    if (!write_whole_file(temporary, key_text(seed) + '\n', 0600) ||
        ::chmod(temporary.c_str(), 0600) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
        throw std::runtime_error("avainta ei voi tallentaa: " + path);
}

// Takes what has arrived until the log's record `last_seq` has been read (or the wait ends).
void read_until(Broker& broker, RoomLog& log, OpenedRoom& opened, std::uint64_t last_seq,
                std::chrono::milliseconds longest) {
    const auto deadline = std::chrono::steady_clock::now() + longest;
    while (opened.last_log_seq < last_seq && std::chrono::steady_clock::now() < deadline) {
        std::optional<Incoming> incoming = broker.next(std::chrono::milliseconds(50));
        if (!incoming || !incoming->on_log) continue;
        opened.last_log_seq = std::max(opened.last_log_seq, incoming->stream_seq);
        if (std::optional<Record> record = log.accept(incoming->data))
            opened.records.push_back(std::move(*record));
    }
}

}  // namespace

std::string make_link(const std::string& site, const Link& link) {
    std::string text = site + "/kuoppa.html?huone=" + link.room;
    if (link.seat != 0) text += "&paikka=" + std::to_string(link.seat);
    if (link.secret) text += "#avain=" + key_text(*link.secret);
    return text;
}

std::optional<Link> parse_link(const std::string& text) {
    Link link;
    const std::optional<std::string> room = parameter(text, "huone");
    if (!room || !is_room_id(*room)) return std::nullopt;
    link.room = *room;
    const std::optional<std::string> seat = parameter(text, "paikka");
    const std::optional<std::string> secret = parameter(text, "avain");
    if (!seat && !secret) return link;
    if (!seat || !secret || seat->size() != 1 || (*seat)[0] < '1' || (*seat)[0] > '9')
        return std::nullopt;
    link.seat = (*seat)[0] - '0';
    link.secret = key_from_text<32>(*secret);
    if (!link.secret) return std::nullopt;
    return link;
}

bool is_plain_file_name(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127 || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

NewRoom create_room(Broker& broker, int seats, const std::string& command, const std::string& clock,
                    const std::vector<std::pair<std::string, std::string>>& files) {
    NewRoom room;
    room.room = random_room_id();
    StartInfo info;
    info.build = build_identity();
    info.clock = clock;
    info.seats = seats;
    for (int seat = 1; seat <= seats; ++seat) {
        room.invite_secrets.push_back(random_seed());
        info.invite_keys.push_back(key_pair_from_seed(room.invite_secrets.back()).public_key);
    }
    info.command = command;
    for (const auto& [name, data] : files) info.files.emplace_back(name, sha256_hex(data));
    const KeyPair creator = key_pair_from_seed(room.invite_secrets[0]);

    std::uint64_t seq = 0;
    const std::string start =
        make_record(Kind::start, room.room, 1, 1, 0, start_fields(info), creator.secret_key);
    if (start.size() > std::size_t(max_record_bytes) ||
        broker.publish_log(room.room, start, 0, seq, creating_wait_ms) != PublishResult::ok)
        throw std::runtime_error("huoneen aloitusta ei saada välittäjälle");
    std::uint64_t number = 2;
    for (const auto& [name, data] : files) {
        const std::string record =
            make_record(Kind::file, room.room, 1, number++, 0,
                        {name, sha256_hex(data), base64url(data)}, creator.secret_key);
        if (record.size() > std::size_t(max_record_bytes))
            throw std::runtime_error("tiedosto " + name + " on liian suuri verkkopeliin");
        if (broker.publish_log(room.room, record, seq, seq, creating_wait_ms) != PublishResult::ok)
            throw std::runtime_error("tiedostoa " + name + " ei saada välittäjälle");
    }
    return room;
}

OpenedRoom open_room(Broker& broker, RoomLog& log, const Link& link, const std::string& key_path) {
    OpenedRoom opened;
    std::uint64_t last = broker.last_log_seq(link.room);
    if (last == 0) throw std::runtime_error("huonetta " + link.room + " ei ole");
    broker.follow(link.room);
    read_until(broker, log, opened, last, std::chrono::seconds(20));
    if (!log.start()) throw std::runtime_error("huoneella ei ole kelvollista alkua");
    if (log.start()->build != build_identity())
        throw std::runtime_error("eri versio: huone on tehty ohjelmalla " + log.start()->build +
                                 ", tämä on " + build_identity());
    if (!log.all_files_arrived()) throw std::runtime_error("huoneen tiedostot puuttuvat");
    if (link.seat == 0) return opened;

    if (link.seat > log.start()->seats)
        throw std::runtime_error("huoneessa ei ole paikkaa " + std::to_string(link.seat));
    const KeyPair invite = key_pair_from_seed(*link.secret);
    if (invite.public_key != log.start()->invite_keys[link.seat - 1])
        throw std::runtime_error("linkin avain ei kuulu tämän huoneen paikalle " +
                                 std::to_string(link.seat));
    // The seat's session key: the one kept from an earlier visit, or a new one kept from now on.
    std::optional<Seed> seed = read_seed_file(key_path);
    if (!seed) {
        seed = random_seed();
        write_seed_file(key_path, *seed);
    }
    const KeyPair session = key_pair_from_seed(*seed);
    const auto bound_seat = [&] {
        const std::optional<PublicKey>& bound = log.session_key(link.seat);
        if (!bound) return false;
        if (*bound == session.public_key) {
            opened.me = {link.seat, session};
        } else {
            opened.message =
                "paikka " + std::to_string(link.seat) + " on jo varattu; katsot peliä katsojana";
        }
        return true;
    };
    if (bound_seat()) return opened;
    // The join goes in without the sequence guard: the seat's owner may be writing marks many
    // times a second, faster than a slow device reads and writes again, and a join changes
    // nothing in the game wherever it stands. The seat's first join in the log binds it;
    // reading up to ours tells whose that was. (A join written twice, its answer lost, binds
    // once: the second has the same number.)
    const std::string join =
        make_record(Kind::join, link.room, link.seat, log.next_number(link.seat), 0,
                    {key_text(session.public_key)}, invite.secret_key);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::uint64_t seq = 0;
        if (broker.publish_log(link.room, join, Broker::unguarded, seq, creating_wait_ms) !=
            PublishResult::ok) {
            // A moment before the next try (a lost connection fails at once), taking the log.
            read_until(broker, log, opened, std::numeric_limits<std::uint64_t>::max(),
                       std::chrono::milliseconds(100));
            continue;
        }
        opened.joined_now = true;
        read_until(broker, log, opened, seq, std::chrono::seconds(20));
        if (bound_seat()) return opened;
        throw std::runtime_error("paikkaa ei saada varattua");  // the join never came back
    }
    throw std::runtime_error("paikkaa ei saada varattua: välittäjä ei vastaa");
}

void write_room_folder(const RoomLog& log, const std::string& folder) {
    remove_tree(folder);
    make_folders(folder);
    for (const auto& [name, data] : log.files()) {
        if (!is_plain_file_name(name)) continue;  // never a path out of the folder
        if (!write_whole_file(folder + "/" + name, data, 0666))
            throw std::runtime_error("tiedostoa " + name + " ei voi kirjoittaa");
    }
}

}  // namespace kuoppala::online
