// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ends a test that blocks (for instance on opening a FIFO) instead of letting it hang the suite:
// SIGALRM terminates the test process, which the test runner reports as a failure.
#ifdef _WIN32
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#else
#include <unistd.h>
#endif

namespace veldrin::test {

#ifdef _WIN32
// Windows has no SIGALRM: a thread ends the test process when the time is up.
class TWatchdog {
public:
    explicit TWatchdog(unsigned seconds = 20)
        : FThread([this, seconds] {
              std::unique_lock<std::mutex> lock(FMutex);
              if (!FDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return FStopped; })) {
                  std::fputs("watchdog: the test blocked\n", stderr);
                  std::_Exit(142);
              }
          }) {}
    ~TWatchdog() {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FStopped = true;
        }
        FDone.notify_all();
        FThread.join();
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FStopped = false;
    std::thread FThread;
};
#else
class TWatchdog {
public:
    explicit TWatchdog(unsigned seconds = 20) { ::alarm(seconds); }
    ~TWatchdog() { ::alarm(0); }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;
};
#endif

} // namespace veldrin::test
