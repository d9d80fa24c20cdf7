// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ends a test that blocks (for instance on opening a FIFO) instead of letting it hang the suite:
// SIGALRM terminates the test process, which the test runner reports as a failure.
#include <unistd.h>

namespace veldrin::test {

class TWatchdog {
public:
    explicit TWatchdog(unsigned seconds = 20) { ::alarm(seconds); }
    ~TWatchdog() { ::alarm(0); }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;
};

} // namespace veldrin::test
