// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small test server of tests/fixtures/slow-server.py on 127.0.0.1: answers after a pause, and by its path
// can answer 404, close without answer, or send a status but never the body (see the script).
#include "support/TempDir.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace veldrin::test {

class TSlowServer {
public:
    // Starts the server; throws std::runtime_error when it cannot be started.
    explicit TSlowServer(double pauseSeconds = 0.3);
    ~TSlowServer();
    TSlowServer(const TSlowServer&) = delete;
    TSlowServer& operator=(const TSlowServer&) = delete;

    // True when python3 is installed; else Missing() says why the server cannot start.
    static bool Available();
    static std::string Missing();

    int Port() const { return FPort; }
    // "http://127.0.0.1:<port>" + path; path starts with '/'.
    std::string Url(std::string_view path) const;
    // The highest number of requests it served at the same time so far.
    int MostAtOnce() const;

private:
    TTempDir FDir;
    std::FILE* FPipe = nullptr;
    int FPort = 0;
    pid_t FPid = -1;
};

} // namespace veldrin::test
