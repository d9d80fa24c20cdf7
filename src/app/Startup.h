// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop program's entry sequence and its first-start offers.
#include <string>
#include <vector>

#include <QStringList>

namespace veldrin {

// What the first-start offers look at; FromSystem() gives the running program's values, tests
// put temporary folders in.
struct TInstallEnvironment {
    std::string ExePath;                  // full path of the running executable
    std::vector<std::string> Arguments;   // command-line parameters after the program name
    std::string DocumentsFolder;          // trailing '/'
    std::string DesktopFolder;            // trailing '/'
    static TInstallEnvironment FromSystem(const QStringList& arguments);
};

enum class TStartDecision { Continue, Terminate };

// Nothing for a program in a folder that is no portable place (base/UserFolders.h). On a first start
// (no settings file beside the executable): offers to copy the program into "Veldrin/" in the
// documents folder and start the copy, then a desktop shortcut. Terminate means the program must end
// without its main window. Never raises.
TStartDecision CheckInstallation(const TInstallEnvironment& env);

// QApplication, locale, title, icon, CheckInstallation, main window, event loop. Where the user's folders
// cannot be used, a message box names the reason and the result is 1.
int RunApplication(int argc, char** argv);

} // namespace veldrin
