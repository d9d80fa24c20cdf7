// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Operating-system services of the desktop program. None of them raises: failures come back as
// false or empty values and, where asked for, as an error box.
#include <string>
#include <vector>

namespace veldrin {

std::string SysErrorText(int Code);             // may reuse base/Files.h
void ShowSysError(int Code);                    // error box "Fehler"
bool CopyFileWithCursor(const std::string& Source, const std::string& Dest, bool Overwrite, bool ShowError);
enum TShellFolder { CSIDL_DESKTOP = 0, CSIDL_PERSONAL = 5 };
std::string ShellFolderPath(int CSIDL);         // trailing '/', empty for unknown ids
bool CreateShortcut(const std::string& Target, const std::string& LinkFile, const std::string& Description,
                    const std::string& WorkingDir, const std::string& Arguments);
void FindFiles(const std::string& Folder, const std::string& Masks, std::vector<std::string>& List);
std::string FileVersionText(const std::string& FileName);   // the baked-in version for the program itself
bool ExecuteFile(const std::string& Operation, const std::string& FileName, const std::string& Parameters,
                 int ShowCmd, bool ShowError);
// Documents and addresses go to the desktop's opener (xdg-open): true once it has started. Without an opener,
// or when it finds no program, the error box says so and names the file, the latter when the opener ends.
bool OpenDocument(const std::string& FileName, bool ShowError);
// Test hook: record instead of launching (OpenDocument/ExecuteFile calls), so tests never start a browser.
namespace ApiToolsTestHook { void SetRecording(bool on); const std::vector<std::string>& Launched(); void Reset(); }

} // namespace veldrin
