// The test switches of file access: injected faults and the kill switch, set from code or from
// their text (KUOPPALA_FAULT, KUOPPALA_KILL), and the checks file access makes at each step.
// Process-wide state, as the switches stand for the machine's disk.
#include "files/test_switches.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace kuoppala {

namespace {

// The operations as KUOPPALA_FAULT names them.
constexpr std::array<std::pair<FileOperation, std::string_view>, 5> operation_names = {{
    {FileOperation::read, "read"},
    {FileOperation::write, "write"},
    {FileOperation::append, "append"},
    {FileOperation::create, "create"},
    {FileOperation::remove, "delete"},
}};

// Matches the whole text, case included, so "Write" finds nothing; an unknown name gives nullopt,
// which makes parse_faults drop the entry.
std::optional<FileOperation> operation_named(std::string_view name) {
    for (const auto& [operation, text] : operation_names)
        if (text == name) return operation;
    return std::nullopt;
}

// Splits the text at ";" into entries and each entry at ":" into three to five fields.
// "append:abc:5:-1:1" becomes an append fault with name part "abc", error 5, no byte limit and one
// operation skipped. A bad entry is reported and passed over, and the entries after it still
// count.
std::vector<Fault> parse_faults(const std::string& all) {
    std::vector<Fault> faults;
    std::size_t start = 0;
    // An empty text or a trailing ";" yields one last empty entry, skipped below; start then
    // passes the size and the loop ends.
    while (start <= all.size()) {
        std::size_t end = all.find(';', start);
        if (end == std::string::npos) end = all.size();
        const std::string entry = all.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (;;) {
            const std::size_t colon = entry.find(':', from);
            // Without a further colon the count is larger than what is left, and substr cuts it at
            // the end of the entry, so the last field is stored before the break.
            fields.push_back(entry.substr(from, colon - from));
            if (colon == std::string::npos) break;
            from = colon + 1;
        }
        char* rest = nullptr;
        if (fields.size() < 3 || fields.size() > 5) {
            std::fprintf(stderr, "KUOPPALA_FAULT: ignored \"%s\"\n", entry.c_str());
            continue;
        }
        const std::optional<FileOperation> operation = operation_named(fields[0]);
        Fault fault{operation.value_or(FileOperation::read), utf8_to_cp437(fields[1]), 0, -1, 0};
        fault.error_number = static_cast<int>(std::strtol(fields[2].c_str(), &rest, 10));
        // strtol leaves rest at the first character it didn't use, so "5x" fails. An empty field
        // would also leave rest at the terminator, hence the separate test for it.
        bool valid = operation && !fields[2].empty() && *rest == '\0' && fault.error_number > 0;
        if (fields.size() >= 4) {
            fault.after_bytes = std::strtol(fields[3].c_str(), &rest, 10);
            valid = valid && !fields[3].empty() && *rest == '\0';
        }
        if (fields.size() == 5) {
            fault.skip = std::strtol(fields[4].c_str(), &rest, 10);
            valid = valid && !fields[4].empty() && *rest == '\0' && fault.skip >= 0;
        }
        if (!valid) {
            std::fprintf(stderr, "KUOPPALA_FAULT: ignored \"%s\"\n", entry.c_str());
            continue;
        }
        faults.push_back(fault);
    }
    return faults;
}

std::vector<Fault>& faults() {
    static std::vector<Fault> list;
    return list;
}

}  // namespace

// The first match in list order with nothing left to skip wins, and it stays in the list, so it
// meets later operations too until the list is cleared or replaced. With skip 1 the first matching
// call lowers it to 0 and the second returns the fault.
std::optional<Fault> fault_for(FileOperation operation, const std::string& name) {
    const std::string folded = to_capitals(name, Letters::accented);
    // The loop needs a reference: counting down a copy would lose the skips between calls.
    for (Fault& fault : faults()) {
        if (fault.operation != operation ||
            folded.find(to_capitals(fault.name_part, Letters::accented)) == std::string::npos)
            continue;
        if (fault.skip > 0) {
            --fault.skip;  // this operation still succeeds
            continue;
        }
        return fault;
    }
    return std::nullopt;
}

namespace {

// The kill switch: the k-th step of writing files whose name holds the name part ends the
// process on the spot.
struct KillSwitch {
    long step = 0;  // 0: off
    std::string name_part;
    long steps_seen = 0;
};

KillSwitch& kill_switch() {
    static KillSwitch kill;
    return kill;
}

KillSwitch parse_kill_switch(const std::string& all) {
    KillSwitch parsed;
    if (all.empty()) return parsed;
    const std::size_t colon = all.find(':');
    char* rest = nullptr;
    const std::string count = all.substr(0, colon);
    const long step = std::strtol(count.c_str(), &rest, 10);
    if (count.empty() || *rest != '\0' || step < 1) {
        std::fprintf(stderr, "KUOPPALA_KILL: ignored \"%s\"\n", all.c_str());
        return parsed;
    }
    parsed.step = step;
    // Without a colon the name part stays empty, and an empty part is found in every name.
    if (colon != std::string::npos) parsed.name_part = utf8_to_cp437(all.substr(colon + 1));
    return parsed;
}

}  // namespace

void kill_point(const std::string& name) {
    KillSwitch& kill = kill_switch();
    if (kill.step == 0 ||
        to_capitals(name, Letters::accented).find(to_capitals(kill.name_part, Letters::accented)) ==
            std::string::npos)
        return;
    // Steps on other names have returned above and aren't counted. _exit runs no destructors or
    // exit handlers and flushes no stdio buffers.
    if (++kill.steps_seen == kill.step) ::_exit(kill_exit_status);
}

void inject_fault(FileOperation operation, const std::string& name_part, int error_number,
                  long after_bytes, long skip) {
    faults().push_back({operation, name_part, error_number, after_bytes, skip});
}

void clear_faults() {
    faults().clear();
}

void set_test_switches(const std::string& faults_text, const std::string& kill_text) {
    faults() = parse_faults(faults_text);
    // Assigning a fresh KillSwitch also sets steps_seen back to 0.
    kill_switch() = parse_kill_switch(kill_text);
}

}  // namespace kuoppala
