// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SlowServer.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace veldrin::test {

TSlowServer::TSlowServer(double pauseSeconds) {
    // `exec` makes the shell itself become python3; the script is passed the pause and the path of
    // its stats file in the temporary folder.
    const std::string command = "exec python3 " VELDRIN_FIXTURES "/slow-server.py " + std::to_string(pauseSeconds) +
                                " '" + FDir.Folder() + "stats'";
    FPipe = ::popen(command.c_str(), "r");
    if (!FPipe) throw std::runtime_error("python3 cannot be started");
    // The script's first output must be two integers, its port and then its pid; otherwise the
    // pipe is closed and the start counts as failed.
    if (std::fscanf(FPipe, "%d %d", &FPort, &FPid) != 2) {
        ::pclose(FPipe);
        throw std::runtime_error("slow-server.py did not start");
    }
}

// The server is sent SIGTERM first, because pclose waits for the piped process to end.
TSlowServer::~TSlowServer() {
    ::kill(FPid, SIGTERM);
    ::pclose(FPipe);
}

// The check runs a Python statement that does nothing, with its output discarded; only an exit
// status of 0 counts as installed.
bool TSlowServer::Available() { return std::system("python3 -c pass >/dev/null 2>&1") == 0; }
std::string TSlowServer::Missing() { return "python3 not installed (scripts/install-deps)"; }

std::string TSlowServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + std::string(path);
}

int TSlowServer::MostAtOnce() const {
    const std::filesystem::path stats = FDir.Path() / "stats";
    // With no stats file yet, no request has been counted and the result is 0; text atoi cannot
    // read also gives 0.
    return std::filesystem::exists(stats) ? std::atoi(ReadAll(stats).c_str()) : 0;
}

} // namespace veldrin::test
