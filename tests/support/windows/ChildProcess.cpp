// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the child is started with CreateProcessW, its output written to files; a child past its time is ended
// with TerminateProcess. There is no address space limit and no signal to send, so those options are not offered
// (a test that needs them is skipped there).
#include "support/ChildProcess.h"

#include "base/windows/WinApi.h"
#include "support/TempDir.h"

#include <stdexcept>
#include <string>

namespace veldrin::test {
namespace {

HANDLE Inheritable(const std::string& APath, DWORD AAccess, DWORD ACreation) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE h = ::CreateFileW(APath == "NUL" ? L"NUL" : WidePath(APath).c_str(), AAccess,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, ACreation, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + APath);
    return h;
}

} // namespace

TChildResult RunChild(const std::vector<std::string>& args, const TChildOptions& options) {
    if (options.FullStderr || options.AddressSpace != RLIM_INFINITY || options.OnStarted)
        throw std::runtime_error("RunChild: option not available on Windows");
    TTempDir io;
    const std::string out = io.Folder() + "out", err = io.Folder() + "err";
    std::wstring line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::wstring argument = Wide(args[i]);
        if (i == 0)
            for (wchar_t& c : argument)
                if (c == L'/') c = L'\\';
        AppendCommandLineArgument(line, argument);
    }
    const HANDLE input = Inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE output = Inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE errors = Inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE closedRead = nullptr, closedWrite = nullptr;
    if (options.ClosedStdout) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        if (!::CreatePipe(&closedRead, &closedWrite, &inherit, 0)) throw std::runtime_error("pipe failed");
        ::CloseHandle(closedRead);  // the reader is gone before the child writes
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = options.ClosedStdout ? closedWrite : output;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    // Wine under load now and then fails a start with ERROR_INTERNAL_ERROR before the child has run a line of its
    // own; such a start is tried again.
    bool started = false;
    DWORD startError = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) ::Sleep(200);
        started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        startError = started ? 0 : ::GetLastError();
        if (startError != ERROR_INTERNAL_ERROR) break;
    }
    for (HANDLE h : {input, output, errors, closedWrite})
        if (h) ::CloseHandle(h);
    TChildResult result;
    if (!started) {
        result.ExitCode = 127;
        result.Err = "CreateProcessW: " + std::to_string(startError);
        return result;
    }
    ::CloseHandle(process.hThread);
    if (::WaitForSingleObject(process.hProcess, static_cast<DWORD>(options.TimeoutSeconds) * 1000) == WAIT_TIMEOUT) {
        result.TimedOut = true;
        ::TerminateProcess(process.hProcess, 137);
        ::WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    result.ExitCode = static_cast<int>(code);
    result.Out = ReadAll(out);
    result.Err = ReadAll(err);
    return result;
}

} // namespace veldrin::test
