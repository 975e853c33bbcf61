#pragma once
#include <string>

namespace lk {

// Keeps one game at a time on a data folder: an exclusive lock on "<folder>/lairkeep.lock", held
// for as long as the object lives. The system drops the lock when the process ends in any way, so
// the file left behind by a killed game never blocks the next start.
class FolderLock {
  public:
    enum class Result {
        Held,        // this process has the folder
        Busy,        // another process has it
        Unavailable  // no lock can be taken here (a read-only folder, no locks on this file system)
    };
    static constexpr const char* kFileName = "lairkeep.lock";

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Never waits. On Unavailable, `error` (when given) says why.
    Result Acquire(const std::string& folder, std::string* error = nullptr);
    void Release();
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace lk
