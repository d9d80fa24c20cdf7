// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WebServer.h"

#include "base/Text.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared here so Spawn can pass this process's own environment to posix_spawn, which takes the
// environment as an explicit argument.
extern char** environ;

namespace veldrin::test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Fixed install paths. Spawn passes args[0] straight to posix_spawn, which does no PATH search, so
// these must be full paths. Available() checks both.
constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr const char* kOpenssl = "/usr/bin/openssl";

// The web fixtures hold the served site, openssl.cnf and the nginx.conf.in template that
// WriteConfig fills in.
fs::path WebFixtures() { return fs::path(VELDRIN_FIXTURES) / "web"; }

// Closes a socket when it goes out of scope.
struct TSocketGuard {
    // May hold a negative value, such as a failed socket() result in Accepts. Such a value is not
    // closed, so the guard can take socket()'s result unchecked.
    int Fd;
    ~TSocketGuard() {
        if (Fd >= 0) ::close(Fd);
    }
};

// Both the address and the port are stored in network byte order. Port 0 lets bind pick a free
// port.
sockaddr_in Loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

// A socket bound to a port of 127.0.0.1 that the system picked.
int BindFreePort(int& port) {
    // SOCK_CLOEXEC keeps this descriptor from being inherited by the nginx and openssl processes
    // that Spawn starts.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    sockaddr_in addr = Loopback(0);
    socklen_t len = sizeof addr;
    // bind to port 0, then getsockname writes the port the system chose back into addr.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // errno is saved first, because close may overwrite it before the message is built.
        int err = errno;
        ::close(fd);
        throw std::runtime_error(std::string("bind: ") + std::strerror(err));
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// The socket closes when the guard leaves scope, so the port is only reported, not held. The
// constructor's retry loop covers another process taking it first.
int FreePort() {
    int port = 0;
    TSocketGuard guard{BindFreePort(port)};
    return port;
}

// Start polls this until nginx listens. If socket() fails, the result is false without trying
// connect.
bool Accepts(int port) {
    TSocketGuard guard{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    sockaddr_in addr = Loopback(port);
    return guard.Fd >= 0 && ::connect(guard.Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

// A missing or unreadable file gives an empty string rather than an error. WriteConfig relies on
// this to detect a missing template, and Requests relies on it when access.log does not exist yet.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts a program with stdout and stderr going to `outputFile`.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& outputFile) {
    // The pointers refer to argv's strings, so argv must outlive the spawn call. posix_spawn takes
    // non-const char* and needs the null terminator added below.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the file opens as fd 1 in append mode. RunProgram calls that share one log,
    // such as the three openssl runs, therefore add to it in turn. The dup2 that follows sends
    // stderr to the same file.
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawn returns its error number directly rather than setting errno, hence strerror(rc)
    // below.
    int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    return pid;
}

// Retries only when a signal interrupts waitpid. It returns the raw status for the WIFEXITED and
// WEXITSTATUS checks.
int WaitExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The `user` line for nginx: only meaningful (and only accepted quietly) when the master runs as root.
std::string UserDirective() {
    // For a non-root master, @USER@ becomes empty. For root, it uses nobody with its primary
    // group's name. It falls back to root when there is no nobody account or that group has no
    // entry.
    if (::geteuid() != 0) return "";
    const passwd* pw = ::getpwnam("nobody");
    if (!pw) return "user root root;";
    const group* gr = ::getgrgid(pw->pw_gid);
    return std::string("user nobody ") + (gr ? gr->gr_name : "root") + ";";
}

// Reads seven whitespace-separated fields in this order. For example, "https GET 200 512 3
// HTTP/2.0 /a%20b" gives Status 200, Connection 3 and Uri "/a%20b". Any field missing from the end
// keeps its default.
TLoggedRequest ParseLogLine(const std::string& line) {
    TLoggedRequest r;
    std::istringstream in(line);
    in >> r.Scheme >> r.Method >> r.Status >> r.BodyBytes >> r.Connection >> r.Protocol >> r.Uri;
    return r;
}

} // namespace

// Both a death by signal (not WIFEXITED) and a nonzero exit throw. The message holds the whole
// output file, including output that earlier runs appended to it.
void RunProgram(const std::vector<std::string>& argv, const fs::path& outputFile) {
    int status = WaitExit(Spawn(argv, outputFile));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " failed:\n" + ReadText(outputFile));
}

bool TWebServer::Available() { return ::access(kNginx, X_OK) == 0 && ::access(kOpenssl, X_OK) == 0; }

// The order matters: folders and site, then the certificates once, then ports and config inside
// the loop. If this throws, the destructor does not run, so Start stops nginx itself on its
// timeout path.
TWebServer::TWebServer() {
    // Workers of a root master run as nobody and must reach the served files.
    if (::geteuid() == 0) fs::permissions(FDir.Path(), fs::perms(0755));
    // Made before nginx starts, below the prefix folder that Start passes with -p.
    for (const char* sub : {"temp", "logs"}) fs::create_directories(FDir.Path() / sub);
    fs::copy(WebFixtures() / "site", FDir.Path() / "site", fs::copy_options::recursive);
    // Done once, outside the retry loop, because the certificates do not depend on the ports.
    MakeCertificates();
    // A port picked here may be taken by someone else before nginx binds it: try again with new ones.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each FreePort socket is closed before the next call, so the system can hand out the same
        // port twice. The check below skips such an attempt.
        FHttpPort = FreePort();
        FHttpsPort = FreePort();
        FHttps1Port = FreePort();
        if (FHttpPort == FHttpsPort || FHttpPort == FHttps1Port || FHttpsPort == FHttps1Port) continue;
        // Rewritten on each attempt so that nginx reads this attempt's ports.
        WriteConfig();
        // Start returns false only for "Address already in use". Any other start failure throws
        // straight out of the constructor.
        if (Start()) return;
    }
    throw std::runtime_error("nginx: no free ports");
}

// Safe to call when nginx was never started or already stopped, because Stop returns early when
// FPid <= 0.
TWebServer::~TWebServer() { Stop(); }

std::string TWebServer::HttpUrl(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(FHttpPort) + std::string(path);
}

std::string TWebServer::HttpsUrl(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(FHttpsPort) + std::string(path);
}

std::string TWebServer::Https1Url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(FHttps1Port) + std::string(path);
}

fs::path TWebServer::CaFile() const { return FDir.Path() / "ca.crt"; }

fs::path TWebServer::SiteRoot() const { return FDir.Path() / "site"; }

// Three openssl steps: a self-signed CA cert with ca_ext, then a key and CSR for CN=localhost,
// then the CA signs that CSR with server_ext from the same openssl.cnf. All output is appended to
// openssl.log.
void TWebServer::MakeCertificates() const {
    const std::string dir = FDir.Path().string() + "/";
    const std::string cnf = (WebFixtures() / "openssl.cnf").string();
    const fs::path log = FDir.Path() / "openssl.log";
    // Each key is a new P-256 EC key. -nodes leaves it unencrypted, so it can be loaded without a
    // passphrase.
    const std::vector<std::string> ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // Takes the first vector by value, appends to that copy and returns it.
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    RunProgram(with({kOpenssl, "req", "-x509", "-config", cnf, "-extensions", "ca_ext", "-subj", "/CN=Veldrin Test CA",
                     "-days", "2", "-keyout", dir + "ca.key", "-out", dir + "ca.crt"},
                    ecKey),
               log);
    RunProgram(with({kOpenssl, "req", "-new", "-config", cnf, "-subj", "/CN=localhost", "-keyout", dir + "server.key",
                     "-out", dir + "server.csr"},
                    ecKey),
               log);
    RunProgram({kOpenssl, "x509", "-req", "-in", dir + "server.csr", "-CA", dir + "ca.crt", "-CAkey", dir + "ca.key",
                "-set_serial", "2", "-days", "2", "-extfile", cnf, "-extensions", "server_ext", "-out",
                dir + "server.crt"},
               log);
}

void TWebServer::WriteConfig() const {
    std::string conf = ReadText(WebFixtures() / "nginx.conf.in");
    // An empty result here means the template was missing or unreadable (see ReadText).
    if (conf.empty()) throw std::runtime_error("nginx.conf.in missing");
    conf = ReplaceAll(conf, "@USER@", UserDirective());
    conf = ReplaceAll(conf, "@PREFIX@", FDir.Path().string());
    conf = ReplaceAll(conf, "@HTTP_PORT@", std::to_string(FHttpPort));
    conf = ReplaceAll(conf, "@HTTPS_PORT@", std::to_string(FHttpsPort));
    conf = ReplaceAll(conf, "@HTTPS1_PORT@", std::to_string(FHttps1Port));
    // trunc replaces the config of an earlier attempt completely. The temporary stream is flushed
    // and closed at the end of the statement, before Start spawns nginx.
    std::ofstream(FDir.Path() / "nginx.conf", std::ios::binary | std::ios::trunc) << conf;
}

// Polls every 20 ms for up to 15 s. Returns true once all three ports accept, false on a port
// clash, and otherwise throws.
bool TWebServer::Start() {
    const std::string dir = FDir.Path().string();
    const fs::path out = FDir.Path() / "nginx.out";
    // -e: the error log before the configuration is read (the built-in one may not be writable).
    FPid = Spawn({kNginx, "-p", dir + "/", "-c", dir + "/nginx.conf", "-e", dir + "/error.log"}, out);
    auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // waitpid returns FPid only once the spawned process has exited. Its output and error log
        // then decide between a port clash, which is retried, and a real failure.
        if (::waitpid(FPid, &status, WNOHANG) == FPid) {
            // Reset so that Stop never signals a process that has already been reaped.
            FPid = -1;
            std::string report = ReadText(out) + ReadText(FDir.Path() / "error.log");
            if (report.find("Address already in use") != std::string::npos) return false;
            throw std::runtime_error("nginx did not start:\n" + report);
        }
        if (Accepts(FHttpPort) && Accepts(FHttpsPort) && Accepts(FHttps1Port)) return true;
        std::this_thread::sleep_for(20ms);
    }
    // Without this, nginx would outlive a constructor that throws, since the destructor would
    // never run.
    Stop();
    throw std::runtime_error("nginx did not start in time:\n" + ReadText(out));
}

// Sends SIGTERM, then polls every 10 ms for up to 5 s. After that it sends SIGKILL and waits
// without WNOHANG, so the process is always reaped.
void TWebServer::Stop() {
    if (FPid <= 0) return;
    ::kill(FPid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + 5s;
    int status = 0;
    while (::waitpid(FPid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(FPid, SIGKILL);
            WaitExit(FPid);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    // Reset so a second call, such as the destructor after Start's timeout path, does nothing.
    FPid = -1;
}

// With count 0 the first read already satisfies size >= count, so this never waits.
size_t TWebServer::RequestCount() const { return Requests().size(); }

// Rereads the whole access.log on each round, every 10 ms. `from` is a line index: empty lines
// count toward it but are not returned. For example, from=2 and count=1 returns once a third line
// exists. After the deadline, whatever is there is returned, possibly fewer than count.
std::vector<TLoggedRequest> TWebServer::Requests(size_t from, size_t count, std::chrono::milliseconds timeout) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<TLoggedRequest> result;
    for (;;) {
        result.clear();
        std::istringstream log(ReadText(FDir.Path() / "access.log"));
        size_t index = 0;
        for (std::string line; std::getline(log, line); ++index)
            if (index >= from && !line.empty()) result.push_back(ParseLogLine(line));
        if (result.size() >= count || std::chrono::steady_clock::now() > deadline) return result;
        std::this_thread::sleep_for(10ms);
    }
}

// The port was bound and then released by FreePort, so nothing listens on it unless another
// process takes it meanwhile.
int RefusedPort() { return FreePort(); }

TSilentServer::TSilentServer() {
    // FPort receives the chosen port. Connections then queue in a backlog of 16 and are never
    // accepted.
    FSocket = BindFreePort(FPort);
    if (::listen(FSocket, 16) != 0) {
        ::close(FSocket);
        throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
    }
}

TSilentServer::~TSilentServer() { ::close(FSocket); }

} // namespace veldrin::test
