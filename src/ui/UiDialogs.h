// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one-line input box and the file and folder choosers of the program's forms, each with a
// test hook so that tests can answer them without a modal loop.
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace veldrin {

// Caption, prompt and initial text; true and the entered text on OK.
bool InputQuery(QWidget* parent, const std::string& caption, const std::string& prompt, std::string& value);
// An existing file; starts in startFolder (empty: the chooser's own choice) with presetFile selected
// when given. True and the full path on OK.
bool ChooseExistingFile(QWidget* parent, const std::string& title, const std::string& startFolder,
                        const std::string& presetFile, std::string& chosen);
// An existing folder (no button to create one). True and the folder on OK.
bool ChooseFolder(QWidget* parent, const std::string& title, const std::string& startFolder, std::string& chosen);

// While answers are queued, the next input boxes and choosers are not shown: each takes the next
// answer (nullopt = Cancel) and is recorded.
namespace UiDialogTestHook {
enum class TKind { Input, File, Folder };
struct TRequest {
    TKind Kind = TKind::Input;
    std::string Title;
    std::string Prompt;      // input box: the prompt
    std::string Value;       // input box: the initial text; file chooser: the preset file
    std::string Folder;      // choosers: the start folder
};
void PushAnswer(std::optional<std::string> answer);
const std::vector<TRequest>& Requests();
bool HasAnswers();
void Reset();
} // namespace UiDialogTestHook

} // namespace veldrin
