// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the child is started with CreateProcessW, its standard input the NUL device and its output read
// from pipes by one thread each; a cancelled child is ended with TerminateProcess (Windows has no polite signal
// for a program without a window).
#include "base/ProgramOutput.h"

#include "base/SysErrorText.h"
#include "base/windows/WinApi.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include <pthread.h>

namespace veldrin {
namespace {

constexpr DWORD kCancelPollMs = 100;
constexpr std::size_t kReadChunk = 64u << 10;

class THandle {
public:
    THandle() = default;
    explicit THandle(HANDLE AHandle) : FHandle(AHandle == INVALID_HANDLE_VALUE ? nullptr : AHandle) {}
    ~THandle() { Reset(); }
    THandle(THandle&& other) noexcept : FHandle(std::exchange(other.FHandle, nullptr)) {}
    THandle& operator=(THandle&& other) noexcept {
        if (this != &other) {
            Reset();
            FHandle = std::exchange(other.FHandle, nullptr);
        }
        return *this;
    }
    HANDLE Get() const { return FHandle; }
    void Reset() {
        if (FHandle) ::CloseHandle(FHandle);
        FHandle = nullptr;
    }

private:
    HANDLE FHandle = nullptr;
};

[[noreturn]] void RaiseSystemError(const std::string& AText) {
    throw Error(AText + " " + SysErrorText(ErrnoOf(::GetLastError())));
}

std::wstring CommandLine(const std::vector<std::string>& AArguments) {
    std::wstring line;
    for (const std::string& argument : AArguments) AppendCommandLineArgument(line, Wide(argument));
    return line;
}

// The child's environment block: the inherited variables without the dropped and the replaced ones, then ours.
// Names compare without regard to case, as Windows treats them.
std::wstring EnvironmentBlock(const TProgramCall& ACall) {
    auto upper = [](std::wstring text) {
        if (!text.empty()) ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
        return text;
    };
    std::map<std::wstring, std::wstring> variables;  // upper-case name -> "Name=value"
    std::vector<std::wstring> dropped;
    for (const std::string& prefix : ACall.DroppedPrefixes) dropped.push_back(upper(Wide(prefix)));
    if (wchar_t* inherited = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = inherited; *entry; entry += std::wcslen(entry) + 1) {
            const std::wstring text(entry);
            const std::wstring key = upper(text);
            const std::size_t nameEnd = text.find(L'=', 1);  // "=C:=C:\..." entries begin with '='
            if (nameEnd == std::wstring::npos) continue;
            if (std::any_of(dropped.begin(), dropped.end(), [&](const std::wstring& p) { return key.starts_with(p); }))
                continue;
            variables[key.substr(0, nameEnd)] = text;
        }
        ::FreeEnvironmentStringsW(inherited);
    }
    for (const std::string& own : ACall.Environment) {
        const std::wstring text = Wide(own);
        const std::size_t nameEnd = text.find(L'=');
        if (nameEnd != std::wstring::npos) variables[upper(text.substr(0, nameEnd))] = text;
    }
    std::wstring block;
    for (const auto& [name, text] : variables) block += text + L'\0';
    block += L'\0';
    return block;
}

struct TPipe {
    THandle Read, Write;
};

// The read end stays with this process; the write end is inherited by the child.
TPipe OpenPipe() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 0))
        RaiseSystemError("Es kann keine Verbindung zu einem Programm angelegt werden.");
    TPipe pipe{THandle(read), THandle(write)};
    ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

THandle OpenNullInput() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE h = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   0, nullptr);
    if (h == INVALID_HANDLE_VALUE) RaiseSystemError("Das Gerät NUL kann nicht geöffnet werden.");
    return THandle(h);
}

THandle OpenNullOutput() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE h = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   0, nullptr);
    if (h == INVALID_HANDLE_VALUE) RaiseSystemError("Das Gerät NUL kann nicht geöffnet werden.");
    return THandle(h);
}

// Reads one pipe to its end on a thread of its own; ALimit bounds what is kept, the rest is read and dropped so
// that the child never blocks on a full pipe.
class TPipeReader {
public:
    TPipeReader(THandle APipe, std::size_t ALimit) : FPipe(std::move(APipe)), FLimit(ALimit) {
        FThread = std::thread([this] { ReadToEnd(); });
    }
    ~TPipeReader() { Stop(); }
    TPipeReader(const TPipeReader&) = delete;
    TPipeReader& operator=(const TPipeReader&) = delete;

    // Waits for the end of the stream (after the child ended, or ends a read that a grandchild keeps open).
    void Finish() {
        if (FThread.joinable()) FThread.join();
    }
    void Stop() {
        if (!FThread.joinable()) return;
        ::CancelSynchronousIo(static_cast<HANDLE>(::pthread_gethandle(FThread.native_handle())));
        ::CancelIoEx(FPipe.Get(), nullptr);
        FThread.join();
    }
    std::string Take() { return std::move(FText); }
    DWORD Failure() const { return FFailure; }

private:
    void ReadToEnd() {
        std::string chunk(kReadChunk, '\0');
        for (;;) {
            DWORD got = 0;
            if (!::ReadFile(FPipe.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
                const DWORD error = ::GetLastError();
                if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) FFailure = error;
                return;
            }
            if (got == 0) continue;
            const std::size_t room = FText.size() < FLimit ? FLimit - FText.size() : 0;
            FText.append(chunk.data(), std::min<std::size_t>(room, got));
        }
    }

    THandle FPipe;
    std::size_t FLimit;
    std::string FText;
    DWORD FFailure = 0;
    std::thread FThread;
};

// A started child: ended and waited for by the destructor unless the caller waited for it.
class TChild {
public:
    explicit TChild(THandle AProcess) : FProcess(std::move(AProcess)) {}
    ~TChild() {
        if (!FProcess.Get()) return;
        ::TerminateProcess(FProcess.Get(), 1);
        ::WaitForSingleObject(FProcess.Get(), INFINITE);
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    int Wait(const std::function<void()>& ACheckCancel) {
        while (::WaitForSingleObject(FProcess.Get(), ACheckCancel ? kCancelPollMs : INFINITE) == WAIT_TIMEOUT)
            ACheckCancel();
        DWORD code = 1;
        ::GetExitCodeProcess(FProcess.Get(), &code);
        FProcess.Reset();
        return static_cast<int>(code);
    }

private:
    THandle FProcess;
};

THandle StartChild(const TProgramCall& ACall, HANDLE AOut, HANDLE AErr) {
    const std::string& program = ACall.Arguments.front();
    const THandle input = OpenNullInput();
    std::wstring line = CommandLine(ACall.Arguments);
    std::wstring environment = EnvironmentBlock(ACall);
    const std::wstring folder = ACall.WorkingFolder.empty() ? std::wstring() : Wide(ACall.WorkingFolder);
    if (!folder.empty() && !(::GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
        throw Error(fmt::format("Das Verzeichnis \"{}\" kann nicht geöffnet werden. {}", ACall.WorkingFolder,
                                SysErrorText(ENOENT)));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = AOut;
    startup.hStdError = AErr;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                          environment.data(), folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            throw ProgramMissingError(
                fmt::format("Das Programm „{}“ ist nicht installiert (im Suchpfad PATH nicht gefunden).", program));
        throw Error(fmt::format("Das Programm „{}“ kann nicht gestartet werden. {}", program,
                                SysErrorText(ErrnoOf(error))));
    }
    ::CloseHandle(process.hThread);
    return THandle(process.hProcess);
}

} // namespace

TProgramResult RunProgram(const TProgramCall& ACall, const std::function<void()>& ACheckCancel) {
    if (ACall.Arguments.empty()) throw Error("Interner Fehler: kein Programm angegeben.");
    const std::string& program = ACall.Arguments.front();
    TPipe out = OpenPipe();
    TPipe err = ACall.CaptureErrors ? OpenPipe() : TPipe{THandle(), OpenNullOutput()};
    THandle process = StartChild(ACall, out.Write.Get(), err.Write.Get());
    // The child holds the write ends now: the readers see the end of the stream when it ends.
    out.Write.Reset();
    err.Write.Reset();
    TPipeReader outReader(std::move(out.Read), SIZE_MAX);
    std::optional<TPipeReader> errReader;
    if (ACall.CaptureErrors) errReader.emplace(std::move(err.Read), kMaxErrorOutputBytes);
    TChild child(std::move(process));
    TProgramResult result;
    result.ExitCode = child.Wait(ACheckCancel);
    outReader.Finish();
    if (errReader) errReader->Finish();
    if (outReader.Failure() != 0 || (errReader && errReader->Failure() != 0))
        throw Error(fmt::format("Die Ausgabe des Programms „{}“ kann nicht gelesen werden. {}", program,
                                SysErrorText(ErrnoOf(outReader.Failure() ? outReader.Failure()
                                                                         : errReader->Failure()))));
    result.Output = outReader.Take();
    if (errReader) result.ErrorOutput = errReader->Take();
    return result;
}

} // namespace veldrin
