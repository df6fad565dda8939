// The test switches of file access: chosen operations fail as a full disk or a failing medium
// would, or the program ends midway through writing as at a power cut. Set by the tests, or at
// start-up from KUOPPALA_FAULT and KUOPPALA_KILL; file access consults them at every step.
#pragma once
#include <optional>
#include <string>

namespace kuoppala {

// The operations a fault can meet; KUOPPALA_FAULT names them "read", "write", "append",
// "create" and "delete".
enum class FileOperation { read, write, append, create, remove };

// Test switch: the next matching operations fail. `name_part` selects files whose name contains it
// (empty = any); `error_number` is raised; with `after_bytes` >= 0 a write first stores that many
// bytes and then fails, as a full disk does (the failed write is then undone: a replaced file keeps
// its old content, an append is cut back), and a read first reads that many bytes of the
// existing file and then fails, as a failing medium does. With `skip` > 0 that many matching
// operations succeed first (with 1, the first append to a file succeeds and the next fails).
// The journal of a change is written as a "write" of the change's first file, so a "write"
// fault on a file also meets the journal of an append to it, and counts it among the skipped.
// The switch can also be given as text, as in KUOPPALA_FAULT
// ("operation:name_part:error[:after_bytes[:skip]]", several separated by ";"; after_bytes -1
// for none): see set_test_switches.
void inject_fault(FileOperation operation, const std::string& name_part, int error_number,
                  long after_bytes = -1, long skip = 0);
void clear_faults();

// Test switch for crashes, as in KUOPPALA_KILL ("k[:name_part]"): the process ends with
// _exit(kill_exit_status) right after the k-th step (a write, a sync, a rename or a removal)
// of replacing or appending to files whose name contains `name_part` (empty or left out =
// any), as a power cut or a SIGKILL would at that instant. Steps are counted from the start.
constexpr int kill_exit_status = 99;

// Sets both test switches from their text (the start-up passes the settings' KUOPPALA_FAULT
// and KUOPPALA_KILL); faults set before are replaced. Entries that cannot be read are ignored
// with a line on standard error.
void set_test_switches(const std::string& faults, const std::string& kill);

// The fault that meets `operation` on the file `name`, if any; a matching fault still to skip
// counts this operation and lets it succeed.
struct Fault {
    FileOperation operation = FileOperation::read;
    std::string name_part;
    int error_number = 0;
    long after_bytes = -1;
    long skip = 0;  // matching operations that still succeed before the fault fires
};
std::optional<Fault> fault_for(FileOperation operation, const std::string& name);

// One step of replacing or appending to the file `name`: ends the process when the kill switch
// counts it as its k-th.
void kill_point(const std::string& name);

}  // namespace kuoppala
