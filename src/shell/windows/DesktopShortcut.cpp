// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/DesktopShortcut.h"

#include "shell/ApiTools.h"

#include <QString>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

namespace veldrin {
namespace {

// Converts through QString because the COM shell-link calls take wide strings, which on Windows
// are UTF-16.
std::wstring Wide(const std::string& text) {
    return QString::fromStdString(text).toStdWString();
}

// Releases a COM interface when the scope ends.
template <class T>
class TComPtr {
public:
    // Holds one interface pointer and calls Release once on it when the scope ends; it cannot be
    // copied, so no second Release can follow.
    TComPtr() = default;
    ~TComPtr() {
        // A failed CoCreateInstance or QueryInterface leaves the slot null, so only an interface
        // that was actually obtained is released.
        if (FPtr) FPtr->Release();
    }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    // Gives a creating call the slot to fill; a pointer already held there would be overwritten
    // without Release, so each holder is filled once.
    T** Out() { return &FPtr; }
    T* operator->() const { return FPtr; }

private:
    T* FPtr = nullptr;
};

} // namespace

const char* const kShortcutFileName = "Veldrin.lnk";

bool CreateShortcut(const std::string& Target, const std::string& LinkFile, const std::string& Description,
                    const std::string& WorkingDir, const std::string& Arguments) {
    // The GUI thread has COM initialised by Qt already; a second call on it only counts up.
    const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Both S_OK and S_FALSE count as success and must be balanced by CoUninitialize; a failure
    // such as a different apartment mode must not be.
    const bool ownsCom = SUCCEEDED(init);
    bool ok = false;
    {
        // These holders live in an inner block so both interfaces are released before the
        // CoUninitialize below.
        TComPtr<IShellLinkW> link;
        TComPtr<IPersistFile> file;
        // The && chain stops at the first failing step and returns false. An empty WorkingDir
        // skips that step, the icon is the target's first one, and Save with TRUE makes the saved
        // file the link's current file.
        ok = SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                          reinterpret_cast<void**>(link.Out()))) &&
             SUCCEEDED(link->SetPath(Wide(Target).c_str())) &&
             SUCCEEDED(link->SetDescription(Wide(Description).c_str())) &&
             SUCCEEDED(link->SetArguments(Wide(Arguments).c_str())) &&
             (WorkingDir.empty() || SUCCEEDED(link->SetWorkingDirectory(Wide(WorkingDir).c_str()))) &&
             SUCCEEDED(link->SetIconLocation(Wide(Target).c_str(), 0)) &&
             SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out()))) &&
             SUCCEEDED(file->Save(Wide(LinkFile).c_str(), TRUE));
    }
    if (ownsCom) ::CoUninitialize();
    return ok;
}

} // namespace veldrin
