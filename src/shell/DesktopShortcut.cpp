// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/DesktopShortcut.h"

#include "base/Files.h"
#include "shell/ApiTools.h"
#include "shell/DesktopEntry.h"

#include <QProcess>
#include <QString>

#include <filesystem>

namespace fs = std::filesystem;

namespace veldrin {

// Only a file name, without a folder.
const char* const kShortcutFileName = "Veldrin.desktop";

bool CreateShortcut(const std::string& Target, const std::string& LinkFile, const std::string& Description,
                    const std::string& WorkingDir, const std::string& Arguments) {
    try {
        TDesktopEntry entry;
        // The name is the link file's name without its extension:
        // "/home/u/Desktop/Veldrin.desktop" gives "Veldrin".
        entry.Name = PathText(PathOf(LinkFile).stem());
        entry.Comment = Description;
        entry.Program = Target;
        // Arguments are split by Qt's shell-like rules, so -p "my site" becomes two items, -p and
        // my site, and each is quoted on its own in Exec.
        entry.Arguments = Arguments.empty() ? std::vector<std::string>{}
                                            : [&] {
                                                  std::vector<std::string> args;
                                                  for (const QString& a :
                                                       QProcess::splitCommand(QString::fromStdString(Arguments)))
                                                      args.push_back(a.toStdString());
                                                  return args;
                                              }();
        entry.WorkingDir = WorkingDir;
        // An empty result only leaves out Icon=; it does not make the shortcut fail.
        entry.Icon = ProvideIconBeside(Target);
        WriteDesktopEntry(LinkFile, entry);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace veldrin
