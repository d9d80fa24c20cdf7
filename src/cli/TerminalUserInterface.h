// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run's user for veldrin-cli: questions at a terminal prompt; with --yes answered "Ja" where that
// button exists, else (and without a terminal) by their default button; notes on stderr, the closing
// count on stdout. Quiet: only errors and the questions a person at the terminal has to answer are shown.
#include <cstdio>
#include <string>

#include "base/UserInterface.h"

namespace veldrin {

class TTerminalUserInterface : public TUserInterface {
public:
    TTerminalUserInterface(bool AAssumeYes, std::FILE* AIn = stdin, std::FILE* AOut = stdout,
                           std::FILE* AErr = stderr, bool AQuiet = false);

    int TaskMessageDlg(const TTaskMessage& message) override;
    void ShowMessage(const std::string& text, TMsgDlgType type) override;
    bool TaskDialogAvailable() const override { return true; }
    bool ExecuteFile(const std::string& operation, const std::string& fileName, const std::string& parameters,
                     int showCmd, bool showError) override;

    // Links as "text <target>", CR LF as line breaks: readable on a terminal.
    static std::string PlainText(const std::string& text);
    bool Quiet() const { return FQuiet; }

private:
    bool Interactive() const;
    // A message must not continue the progress line that may stand on the terminal: clear it first.
    void ClearProgressLine() const;
    int Ask(const TTaskMessage& message);
    int UnaskedAnswer(const TTaskMessage& message) const;

    bool FAssumeYes;
    std::FILE* FIn;
    std::FILE* FOut;
    std::FILE* FErr;
    bool FQuiet;
};

} // namespace veldrin
