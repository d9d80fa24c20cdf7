// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedUserInterface.h"

namespace veldrin::test {

int TScriptedUserInterface::TaskMessageDlg(const TTaskMessage& message) {
    // Every question is recorded, including one answered by its default button.
    Questions.push_back(message);
    // With the queue empty, the answer is the default button's result.
    if (FAnswers.empty()) return TSilentUserInterface::ResultOf(message.DefaultButton);
    // Queued answers are used first in, first out, one per question.
    int answer = FAnswers.front();
    FAnswers.pop_front();
    return answer;
}

bool TScriptedUserInterface::ExecuteFile(const std::string& operation, const std::string& fileName,
                                        const std::string& parameters, int showCmd, bool showError) {
    // Nothing is started; the call is only recorded, and ExecuteResult decides what the caller
    // sees.
    Executions.push_back({operation, fileName, parameters, showCmd, showError});
    return ExecuteResult;
}

} // namespace veldrin::test
