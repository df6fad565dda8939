// The folder lock: one open descriptor of the folder per folder and process, taken with flock
// and counted, so nested users in the same program share it. The wait polls, so it is bounded;
// the browser build has one program per folder and its file system no flock, so it locks
// nothing.
#include "files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

#include "system/run_error.h"

namespace kuoppala {

namespace {

struct Held {
    int fd = -1;  // -1: not locked (no such locks here, or a reader that did not get one)
    bool supported = true;  // the folder's file system has the locks
    bool exclusive = false;
    int users = 0;
};

std::map<std::string, Held>& held_locks() {
    static std::map<std::string, Held> locks;
    return locks;
}

// The folder itself is what is locked: no lock file has to be made (none shows, none is left
// behind by a crash), and a read-only folder can be locked as well as any.
int open_folder_for_locking(const std::string& directory) {
#ifdef __EMSCRIPTEN__
    (void)directory;
    return -1;
#else
    return ::open(directory.empty() ? "." : directory.c_str(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

enum class Outcome { locked, busy, unsupported };

// flock within the wait: busy when the other holder did not let go in time, unsupported where
// the file system has no such locks (the folder is then used without).
Outcome lock_within_wait(int fd, bool exclusive) {
    using clock = std::chrono::steady_clock;
    const auto give_up = clock::now() + std::chrono::duration<double>(folder_lock_wait_s);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return Outcome::locked;
        if (errno != EWOULDBLOCK && errno != EINTR) return Outcome::unsupported;
        if (clock::now() >= give_up) return Outcome::busy;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

}  // namespace

FolderLock::FolderLock(const std::string& directory, Mode mode) : directory_(directory) {
    const bool want_exclusive = mode == Mode::exclusive;
    auto [place, is_new] = held_locks().try_emplace(directory);
    Held& held = place->second;
    if (is_new) {
        held.fd = open_folder_for_locking(directory);
        const Outcome outcome =
            held.fd >= 0 ? lock_within_wait(held.fd, want_exclusive) : Outcome::unsupported;
        if (outcome != Outcome::locked) {
            if (held.fd >= 0) ::close(held.fd);
            held.fd = -1;
            held.supported = outcome != Outcome::unsupported;
            // A reader goes on without the lock; a writer waits no longer than this.
            if (want_exclusive && outcome == Outcome::busy) {
                held_locks().erase(place);
                raise_error(error::path_file_access_error);
            }
        }
        held.exclusive = want_exclusive && held.fd >= 0;
    } else if (want_exclusive && held.fd >= 0 && !raise_to_exclusive()) {
        raise_error(error::path_file_access_error);
    }
    ++held.users;
}

FolderLock::~FolderLock() {
    const auto place = held_locks().find(directory_);
    if (place == held_locks().end() || --place->second.users > 0) return;
    if (place->second.fd >= 0) ::close(place->second.fd);  // closing lets go of the flock
    held_locks().erase(place);
}

bool FolderLock::exclusive() const {
    const Held& held = held_locks().at(directory_);
    return held.fd >= 0 && held.exclusive;
}

bool FolderLock::raise_to_exclusive() {
    Held& held = held_locks().at(directory_);
    if (held.fd < 0) return false;
    if (held.exclusive) return true;
    held.exclusive = lock_within_wait(held.fd, true) == Outcome::locked;
    // A conversion that fails may have let go of the shared lock: it is taken again, or the
    // reader goes on without.
    if (!held.exclusive && lock_within_wait(held.fd, false) != Outcome::locked) {
        ::close(held.fd);
        held.fd = -1;
    }
    return held.exclusive;
}

bool FolderLock::lockable() const {
    return held_locks().at(directory_).supported;
}

}  // namespace kuoppala
