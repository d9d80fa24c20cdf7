// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the test web server is nginx as Debian installs it, which a Windows build cannot start, so the tests
// that need it are skipped there (Available() is false). A refusing port and a silent server are plain sockets.
#include "support/WebServer.h"

#include <winsock2.h>

#include <stdexcept>

namespace veldrin::test {
namespace {

struct TWinsock {
    TWinsock() {
        WSADATA data{};
        ::WSAStartup(MAKEWORD(2, 2), &data);
    }
};

// A socket bound to a free port of 127.0.0.1; APort gets the port.
SOCKET BindFreePort(int& APort) {
    static const TWinsock winsock;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(s);
        throw std::runtime_error("bind failed");
    }
    APort = ::ntohs(address.sin_port);
    return s;
}

} // namespace

void RunProgram(const std::vector<std::string>& argv, const std::filesystem::path&) {
    throw std::runtime_error(argv.empty() ? "RunProgram" : argv[0] + ": not started on Windows");
}

bool TWebServer::Available() { return false; }

TWebServer::TWebServer() { throw std::runtime_error("the test web server (nginx) is not available on Windows"); }
TWebServer::~TWebServer() = default;

std::string TWebServer::HttpUrl(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(FHttpPort) + std::string(path);
}
std::string TWebServer::HttpsUrl(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(FHttpsPort) + std::string(path);
}
std::string TWebServer::Https1Url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(FHttps1Port) + std::string(path);
}
std::filesystem::path TWebServer::CaFile() const { return FDir.Path() / "ca.crt"; }
std::filesystem::path TWebServer::SiteRoot() const { return FDir.Path() / "site"; }
size_t TWebServer::RequestCount() const { return 0; }
std::vector<TLoggedRequest> TWebServer::Requests(size_t, size_t, std::chrono::milliseconds) const { return {}; }

int RefusedPort() {
    int port = 0;
    ::closesocket(BindFreePort(port));
    return port;
}

TSilentServer::TSilentServer() {
    const SOCKET s = BindFreePort(FPort);
    if (::listen(s, 16) != 0) {
        ::closesocket(s);
        throw std::runtime_error("listen failed");
    }
    FSocket = static_cast<int>(s);
}

TSilentServer::~TSilentServer() { ::closesocket(static_cast<SOCKET>(FSocket)); }

} // namespace veldrin::test
