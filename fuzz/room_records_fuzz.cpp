// Records from the broker of any content, one a line, read as every client reads a room's log:
// a record is dropped or accepted, and an accepted one is well formed, of the room, signed by
// its seat's key and numbered one after the seat's last; the room's files are those its start
// names, under plain names; a peer's input line is refused or plain input only (no shot, wait
// or quit can come from another client). Links of any content parse or are refused.
#include <map>

#include "fuzz_support.h"
#include "online/online_device.h"
#include "online/record.h"
#include "online/room.h"
#include "online/room_log.h"

using namespace kuoppala;
using namespace kuoppala::online;
using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string room = "0123456789abcdef0123456789abcdef";
    RoomLog log(room);
    std::map<int, std::uint64_t> numbers;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        if (const std::optional<Record> record = log.accept(line)) {
            check(record->room == room, "a record of another room");
            check(record->number == numbers[record->seat] + 1, "a record out of number");
            numbers[record->seat] = record->number;
            if (record->kind == Kind::input) peer_input(record->fields[0]);
        }
        log.accept_hash(line);
        if (const std::optional<Link> link = parse_link(line)) {
            check(is_room_id(link->room), "a link without a room");
            check((link->seat == 0) == !link->secret, "a seat without its secret");
        }
        if (const std::optional<Script> events = peer_input(line))
            for (const ScriptEvent& event : events->events)
                check(event.kind == ScriptEvent::Kind::key_press ||
                          event.kind == ScriptEvent::Kind::text ||
                          event.kind == ScriptEvent::Kind::mouse ||
                          event.kind == ScriptEvent::Kind::num_lock,
                      "a peer's line that is not input");
    }
    if (log.start())
        for (const auto& [name, bytes] : log.files()) {
            bool listed = false;
            for (const auto& file : log.start()->files) listed = listed || file.first == name;
            check(listed, "a file the start does not name");
        }
    return 0;
}
