// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A user for tests: records every question and note, answers from a queue.
#include <deque>
#include <string>
#include <vector>

#include "base/UserInterface.h"

namespace veldrin::test {

class TScriptedUserInterface : public TUserInterface {
public:
    struct TShown {
        std::string Text;
        TMsgDlgType Type;
    };
    struct TExecuted {
        std::string Operation, FileName, Parameters;
        int ShowCmd;
        bool ShowError;
    };

    // Queues the next answer (a result number such as mrOk); without one the default button answers.
    void Answer(int result) { FAnswers.push_back(result); }

    int TaskMessageDlg(const TTaskMessage& message) override;
    void ShowMessage(const std::string& text, TMsgDlgType type) override { Messages.push_back({text, type}); }
    bool TaskDialogAvailable() const override { return DialogAvailable; }
    bool ExecuteFile(const std::string& operation, const std::string& fileName, const std::string& parameters,
                     int showCmd, bool showError) override;

    bool DialogAvailable = true;
    bool ExecuteResult = true;
    std::vector<TTaskMessage> Questions;
    std::vector<TShown> Messages;
    std::vector<TExecuted> Executions;

private:
    std::deque<int> FAnswers;
};

} // namespace veldrin::test
