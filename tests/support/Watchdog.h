#pragma once
// Ends a test that blocks (for instance on opening a FIFO) instead of letting it hang the suite:
// SIGALRM terminates the test process, which the test runner reports as a failure.
#include <unistd.h>

namespace veldrin::test {

class Watchdog {
public:
    explicit Watchdog(unsigned seconds = 20) { ::alarm(seconds); }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

} // namespace veldrin::test
