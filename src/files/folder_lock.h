// The advisory lock that lets several programs work in one folder: a change and its roll-forward
// hold the folder exclusively, a reader of a course pair holds it shared, so no reader meets a
// change half done and no two writers interleave. The lock is an flock on the folder itself, so
// nothing is added to the folder and a read-only folder is locked as well; a file system without
// such locks is used without them. Used by file access.
#pragma once
#include <string>

namespace kuoppala {

// How long a program waits for another one's change before it gives up (that change takes
// milliseconds; only a stuck program holds the lock longer).
constexpr double folder_lock_wait_s = 5.0;

class FolderLock {
public:
    enum class Mode { shared, exclusive };
    // Takes the lock of `directory` ("" the current one, else ending in "/"). Within one process
    // locks of the same folder nest: an inner lock asks for nothing more than the outer holds,
    // except that exclusive raises a shared outer one. An exclusive lock not had within the wait
    // is error 75, as a file that cannot be created; a shared one not had is read without.
    FolderLock(const std::string& directory, Mode mode);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Whether this process now holds the folder exclusively; a reader may then roll forward.
    bool exclusive() const;
    // Tries to raise a shared lock to exclusive within the wait; false when that fails.
    bool raise_to_exclusive();
    // False where the folder's file system has no such locks: nothing can be coordinated there,
    // and a reader rolls forward as it finds.
    bool lockable() const;

private:
    std::string directory_;
};

}  // namespace kuoppala
