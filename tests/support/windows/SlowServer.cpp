// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the slow server is a Python script started through the shell; the tests that need it are skipped there.
#include "support/SlowServer.h"

#include <stdexcept>

namespace veldrin::test {

TSlowServer::TSlowServer(double) { throw std::runtime_error("the slow test server is not available on Windows"); }
TSlowServer::~TSlowServer() = default;
bool TSlowServer::Available() { return false; }
std::string TSlowServer::Missing() {
    return "not on Windows: the slow test server is a python3 script of the build machine";
}
std::string TSlowServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + std::string(path);
}
int TSlowServer::MostAtOnce() const { return 0; }

} // namespace veldrin::test
