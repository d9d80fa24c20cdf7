// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProgramOutput.h"

#include "base/Files.h"
#include "base/SysErrorText.h"

#include <fmt/format.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// POSIX declares environ in no header. The child's variables are taken from it.
extern char** environ;

namespace veldrin {

namespace {

// This is the longest stretch between two cancel checks, while reading and while waiting for the
// end.
constexpr int kCancelPollMs = 100;
// This is how long a child may take to end after SIGTERM before it gets SIGKILL.
constexpr int kTermGraceMs = 2000;
// This is the first size of an output buffer, which doubles from there.
constexpr std::size_t kReadChunk = 64u << 10;

// The child's environment: the inherited one without the dropped and the replaced variables, then ours.
std::vector<std::string> ChildEnvironment(const TProgramCall& ACall) {
    // An inherited entry is left out when it starts with a dropped prefix, or with "NAME=" of one
    // of the call's own entries. This way a replaced name appears once, and an own entry without
    // '=' replaces nothing.
    auto replaced = [&](const char* entry) {
        const std::string_view text(entry);
        for (const std::string& prefix : ACall.DroppedPrefixes)
            if (text.starts_with(prefix)) return true;
        for (const std::string& own : ACall.Environment) {
            const std::size_t nameEnd = own.find('=');
            if (nameEnd != std::string::npos && text.starts_with(std::string_view(own).substr(0, nameEnd + 1)))
                return true;
        }
        return false;
    };
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        if (!replaced(*entry)) env.emplace_back(*entry);
    env.insert(env.end(), ACall.Environment.begin(), ACall.Environment.end());
    return env;
}

std::vector<char*> PointerList(const std::vector<std::string>& AList) {
    std::vector<char*> pointers;
    // The pointers point into AList's strings and are valid only while AList is unchanged. The
    // cast exists because the spawn call's arrays are typed char*.
    for (const std::string& item : AList) pointers.push_back(const_cast<char*>(item.c_str()));
    // The spawn call needs the list to end with a null pointer.
    pointers.push_back(nullptr);
    return pointers;
}

int ExitCodeOf(int AStatus) {
    // A child ended by a signal gives 128 plus the signal number, as shells report it; for
    // example, SIGKILL (9) gives 137.
    if (WIFSIGNALED(AStatus)) return 128 + WTERMSIG(AStatus);
    return WEXITSTATUS(AStatus);
}

// Waits up to ATimeoutMs (-1: without limit) for the child's end; true and its status when it ended.
bool WaitForExit(pid_t APid, const TFileHandle& APidFd, int ATimeoutMs, int& AStatus) {
    if (ATimeoutMs < 0 || !APidFd.IsOpen()) {
        // Without a pidfd, a bounded wait polls for the end every 10 ms.
        const timespec step{0, 10'000'000};
        for (int waited = 0;; waited += 10) {
            const pid_t rc = ::waitpid(APid, &AStatus, ATimeoutMs < 0 ? 0 : WNOHANG);
            if (rc == APid) return true;
            // Any other failure, such as no child left, counts as ended, and AStatus stays as it
            // was.
            if (rc < 0 && errno != EINTR) return true;   // nothing left to reap
            // The loop sleeps 10 ms per step, so a 2000 ms limit means about 200 checks.
            if (ATimeoutMs >= 0 && waited >= ATimeoutMs) return false;
            if (rc == 0) ::nanosleep(&step, nullptr);
        }
    }
    pollfd entry{APidFd.Get(), POLLIN, 0};
    // A timeout or a failing poll both count as "not ended yet".
    if (::poll(&entry, 1, ATimeoutMs) <= 0) return false;
    // A readable pidfd means the child has ended, so this waitpid reaps it at once; it is retried
    // on EINTR.
    while (::waitpid(APid, &AStatus, 0) < 0)
        if (errno != EINTR) break;
    return true;
}

// A started child: ended and reaped by the destructor unless the caller waited for it.
class TChild {
public:
    // The pidfd becomes readable when the child ends, which lets WaitForExit sleep in poll instead
    // of stepping.
    explicit TChild(pid_t APid) : FPid(APid), FPidFd(static_cast<int>(::syscall(SYS_pidfd_open, APid, 0))) {}
    ~TChild() {
        // FPid is 0 after Wait, so a child already reaped is neither signalled nor waited for
        // again.
        if (FPid <= 0) return;
        ::kill(FPid, SIGTERM);
        int status = 0;
        // After SIGTERM the child gets 2000 ms. After that, SIGKILL and an unbounded wait make
        // sure it is reaped.
        if (!WaitForExit(FPid, FPidFd, kTermGraceMs, status)) {
            ::kill(FPid, SIGKILL);
            WaitForExit(FPid, FPidFd, -1, status);
        }
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    // Waits for the end, asking ACheckCancel between waits; returns the exit code.
    int Wait(const std::function<void()>& ACheckCancel) {
        int status = 0;
        // Waiting goes in 100 ms slices. If ACheckCancel throws, FPid is still set, so the
        // destructor ends the child.
        if (ACheckCancel) {
            while (!WaitForExit(FPid, FPidFd, kCancelPollMs, status)) ACheckCancel();
        } else {
            WaitForExit(FPid, FPidFd, -1, status);
        }
        FPid = 0;
        return ExitCodeOf(status);
    }

private:
    pid_t FPid;
    TFileHandle FPidFd;
};

struct TPipe {
    TFileHandle Read, Write;
};

TPipe OpenPipe() {
    int fds[2];
    // Both ends are close-on-exec, so the child gets only the write end, through the dup2 actions.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw Error(fmt::format("Es kann keine Verbindung zu einem Programm angelegt werden. {}", SysErrorText(errno)));
    return {TFileHandle(fds[0]), TFileHandle(fds[1])};
}

TFileHandle OpenWorkingFolder(const std::string& AFolder) {
    // An empty folder means the current one. The spawn actions change into it by this descriptor,
    // which leaves the parent's folder as it is.
    const int fd = ::open(AFolder.empty() ? "." : AFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw Error(fmt::format("Das Verzeichnis \"{}\" kann nicht geöffnet werden. {}", AFolder, SysErrorText(errno)));
    return TFileHandle(fd);
}

// The spawn settings: stdin /dev/null, stdout (and stderr) into the pipes, the working folder, and
// signals as a fresh program expects them (none blocked, none ignored), whatever this thread has set.
class TSpawnSettings {
public:
    TSpawnSettings(const TFileHandle& AOut, const TFileHandle* AErr, const TFileHandle& AFolder) {
        posix_spawn_file_actions_init(&FActions);
        posix_spawnattr_init(&FAttr);
        // Stdin is /dev/null, so a child that reads input sees its end at once instead of waiting.
        posix_spawn_file_actions_addopen(&FActions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&FActions, AOut.Get(), 1);
        if (AErr)
            posix_spawn_file_actions_adddup2(&FActions, AErr->Get(), 2);
        else
            posix_spawn_file_actions_addopen(&FActions, 2, "/dev/null", O_WRONLY, 0);
        // This is a glibc extension, and it is applied in the child only.
        posix_spawn_file_actions_addfchdir_np(&FActions, AFolder.Get());
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        // SIGKILL and SIGSTOP cannot have their handling set, so they are left out of the set.
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigmask(&FAttr, &none);
        // Every other signal goes back to its default in the child, because signals ignored here
        // would stay ignored across exec.
        posix_spawnattr_setsigdefault(&FAttr, &all);
        posix_spawnattr_setflags(&FAttr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~TSpawnSettings() {
        posix_spawn_file_actions_destroy(&FActions);
        posix_spawnattr_destroy(&FAttr);
    }
    TSpawnSettings(const TSpawnSettings&) = delete;
    TSpawnSettings& operator=(const TSpawnSettings&) = delete;
    const posix_spawn_file_actions_t* Actions() const { return &FActions; }
    const posix_spawnattr_t* Attr() const { return &FAttr; }

private:
    posix_spawn_file_actions_t FActions;
    posix_spawnattr_t FAttr;
};

// Appends what one read gives; false at the end of the stream. ALimit bounds what is kept, the rest is
// read and dropped so that the child never blocks on a full pipe.
bool ReadSome(int AFd, std::string& ATarget, std::size_t& AUsed, std::size_t ALimit, const std::string& AProgram) {
    char dropped[4096];
    // A full buffer grows to at least 64 KiB, then by doubling, capped at ALimit; for example, 64
    // KiB becomes 128 KiB. Once the buffer is at ALimit, the reads go to `dropped`.
    if (AUsed == ATarget.size() && AUsed < ALimit)
        ATarget.resize(std::min(ALimit, std::max(kReadChunk, ATarget.size() * 2)));
    const bool keep = AUsed < ATarget.size();
    for (;;) {
        const ssize_t got = keep ? ::read(AFd, ATarget.data() + AUsed, ATarget.size() - AUsed)
                                 : ::read(AFd, dropped, sizeof dropped);
        if (got > 0) {
            // Only AUsed bytes hold output; the slack beyond them is trimmed by RunProgram.
            if (keep) AUsed += static_cast<std::size_t>(got);
            return true;
        }
        // A read of 0 means every write end is closed.
        if (got == 0) return false;
        if (errno != EINTR)
            throw Error(fmt::format("Die Ausgabe des Programms „{}“ kann nicht gelesen werden. {}", AProgram,
                                    SysErrorText(errno)));
    }
}

} // namespace

// The function starts the program from PATH and reads stdout, and stderr when it is asked for,
// until both close. Only then does it wait for the exit code. ACheckCancel runs about every 100
// ms.
TProgramResult RunProgram(const TProgramCall& ACall, const std::function<void()>& ACheckCancel) {
    if (ACall.Arguments.empty()) throw Error("Interner Fehler: kein Programm angegeben.");
    const std::string& program = ACall.Arguments.front();
    const TFileHandle folder = OpenWorkingFolder(ACall.WorkingFolder);
    TPipe out = OpenPipe();
    TPipe err;
    // Without CaptureErrors, `err` stays empty and the child's stderr goes to /dev/null.
    if (ACall.CaptureErrors) err = OpenPipe();
    // A larger pipe means fewer wake-ups for big outputs; the default size works as well.
    ::fcntl(out.Read.Get(), F_SETPIPE_SZ, 1 << 20);

    const std::vector<std::string> env = ChildEnvironment(ACall);
    std::vector<char*> argv = PointerList(ACall.Arguments), envp = PointerList(env);
    pid_t pid = 0;
    int rc = 0;
    {
        const TSpawnSettings settings(out.Write, ACall.CaptureErrors ? &err.Write : nullptr, folder);
        rc = ::posix_spawnp(&pid, program.c_str(), settings.Actions(), settings.Attr(), argv.data(), envp.data());
    }
    // posix_spawnp reports a program missing from PATH as ENOENT, which gets its own error type.
    if (rc == ENOENT)
        throw ProgramMissingError(
            fmt::format("Das Programm „{}“ ist nicht installiert (im Suchpfad PATH nicht gefunden).", program));
    if (rc != 0)
        throw Error(fmt::format("Das Programm „{}“ kann nicht gestartet werden. {}", program, SysErrorText(rc)));
    // From here on, any throw ends and reaps the child through TChild's destructor.
    TChild child(pid);
    // The parent's write ends must close, or the reads would never see an end of stream.
    out.Write = TFileHandle();
    err.Write = TFileHandle();

    TProgramResult result;
    std::size_t outUsed = 0, errUsed = 0;
    // Poll ignores an fd of -1, so the empty stderr slot and finished streams cost nothing.
    pollfd fds[2] = {{out.Read.Get(), POLLIN, 0}, {err.Read.IsOpen() ? err.Read.Get() : -1, POLLIN, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const int ready = ::poll(fds, 2, kCancelPollMs);
        if (ready < 0 && errno != EINTR)
            throw Error(fmt::format("Das Programm „{}“ kann nicht überwacht werden. {}", program, SysErrorText(errno)));
        // The cancel check runs every 100 ms even while the child writes nothing.
        if (ACheckCancel) ACheckCancel();
        if (ready <= 0) continue;
        // Any event, POLLHUP included, leads to a read, and a read of 0 retires that stream.
        if (fds[0].revents && !ReadSome(fds[0].fd, result.Output, outUsed, SIZE_MAX, program)) fds[0].fd = -1;
        // Stderr is capped at kMaxErrorOutputBytes, while stdout keeps everything.
        if (fds[1].revents && !ReadSome(fds[1].fd, result.ErrorOutput, errUsed, kMaxErrorOutputBytes, program))
            fds[1].fd = -1;
    }
    result.Output.resize(outUsed);
    result.ErrorOutput.resize(errUsed);
    // The exit is awaited only after both outputs have closed.
    result.ExitCode = child.Wait(ACheckCancel);
    return result;
}

} // namespace veldrin
