// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary file names of crash-safe writes, and the guards asked before each write replaces its target.
#include "base/TempFiles.h"

#include "base/Files.h"
#include "base/RandomBytes.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

#ifdef VELDRIN_TEST_HOOKS
#include <atomic>
#endif

namespace veldrin {

namespace {

constexpr std::string_view kTempMarker = ".veldrin-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempRandomLength = 6;
// Enough of the target's name to tell its temporary files apart, short enough for any target name.
constexpr std::size_t kTempPrefixBytes = 64;

thread_local TCommitGuard* gCommitGuard = nullptr;

// The target's name cut to kTempPrefixBytes without splitting a UTF-8 sequence.
std::string TempPrefix(const std::string& name) {
    if (name.size() <= kTempPrefixBytes) return name;
    std::size_t cut = kTempPrefixBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

std::string RandomLetters() {
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kTempRandomLength];
    if (!SystemRandomBytes(bytes, sizeof bytes))
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(std::rand());
    std::string text;
    for (unsigned char b : bytes) text += letters[b % letters.size()];
    return text;
}

#ifdef VELDRIN_TEST_HOOKS
// Test builds: the first guarded commit of the process waits until a test has opened and closed the FIFO
// that VELDRIN_TEST_COMMIT_GATE names, so the test knows the program stands just before that commit.
void PassTestGate() {
    static std::atomic<bool> passed{false};
    const char* gate = std::getenv("VELDRIN_TEST_COMMIT_GATE");
    if (!gate || passed.exchange(true)) return;
    int fd = -1;
    do fd = ::open(gate, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    char byte = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    ::close(fd);
}
#endif

} // namespace

std::string TempNameStart(const std::string& name) {
    std::string start = ".";
    start += TempPrefix(name);
    start += kTempMarker;
    return start;
}

std::size_t TempNameLength(const std::string& ATargetName) {
    return TempNameStart(ATargetName).size() + kTempRandomLength + kTempSuffix.size();
}

std::string NewTempName(const std::string& ATargetName) {
    return TempNameStart(ATargetName) + RandomLetters() + std::string(kTempSuffix);
}

bool IsOwnTempFileName(std::string_view fileName) {
    const std::size_t tail = kTempMarker.size() + kTempRandomLength + kTempSuffix.size();
    if (fileName.size() < 1 + tail || fileName.front() != '.') return false;
    std::string_view end = fileName.substr(fileName.size() - tail);
    if (end.substr(0, kTempMarker.size()) != kTempMarker || end.substr(end.size() - kTempSuffix.size()) != kTempSuffix)
        return false;
    for (char c : end.substr(kTempMarker.size(), kTempRandomLength))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

TCommitGuard::TCommitGuard(std::function<void()> ACheck) : FCheck(std::move(ACheck)), FOuter(gCommitGuard) {
    gCommitGuard = this;
}

TCommitGuard::~TCommitGuard() { gCommitGuard = FOuter; }

void TCommitGuard::CheckBeforeCommit() {
    if (!gCommitGuard) return;
#ifdef VELDRIN_TEST_HOOKS
    PassTestGate();
#endif
    gCommitGuard->FCheck();
}

} // namespace veldrin
