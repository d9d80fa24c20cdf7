// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run at a time per site: a run holds its local folder locked from its preparation until its
// outputs are written, in this process or any other.
#include <memory>
#include <string>

#include "base/Error.h"
#include "base/Files.h"

namespace veldrin {

// Raised when another run holds the folder; nothing was asked, read or written.
class RunLockedError : public Error {
public:
    using Error::Error;
};

// "Ein anderer Durchlauf erstellt gerade die Sitemaps in \"<folder>\". ..."
std::string RunLockedText(const std::string& AFolder);

class TRunLock {
public:
    // Locks the folder AFolder for this run; raises RunLockedError when another run holds it. A folder that
    // cannot be opened, or a file system without locks, is not locked: the run then goes on as it would.
    explicit TRunLock(const std::string& AFolder);

private:
#ifdef _WIN32
    struct TRelease {
        void operator()(void* AHandle) const;
    };
    std::unique_ptr<void, TRelease> FLock;  // a named object of the system that stands for the folder's lock
#else
    TFileHandle FFolder;  // the lock lasts as long as this descriptor is open
#endif
};

} // namespace veldrin
