// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiDialogs.h"

#include "ui/FormHelpers.h"

#include <QFileDialog>
#include <QInputDialog>
#include <deque>

namespace veldrin {

namespace {

// Shared by all three dialog functions: answers wait in FIFO order, and every request that takes
// one is logged for the tests to inspect.
struct THookState {
    std::deque<std::optional<std::string>> Answers;
    std::vector<UiDialogTestHook::TRequest> Requests;
};

THookState& Hook() {
    // A function-local static, created on first use and kept for the whole run. Only Reset empties
    // it.
    static THookState state;
    return state;
}

// Takes a queued answer when there is one; the request is recorded either way.
bool Answered(const UiDialogTestHook::TRequest& request, bool& ok, std::string& value) {
    THookState& hook = Hook();
    // With no answer queued, the function returns before recording anything, and the caller shows
    // the real dialog.
    if (hook.Answers.empty()) return false;
    hook.Requests.push_back(request);
    std::optional<std::string> answer = hook.Answers.front();
    hook.Answers.pop_front();
    // A nullopt answer acts as Cancel: `ok` becomes false and `value` keeps what it held.
    ok = answer.has_value();
    if (ok) value = *answer;
    return true;
}

} // namespace

bool InputQuery(QWidget* parent, const std::string& caption, const std::string& prompt, std::string& value) {
    bool ok = false;
    std::string answer;
    if (Answered({UiDialogTestHook::TKind::Input, caption, prompt, value, {}}, ok, answer)) {
        // On Cancel the caller's text stays as passed in, the same as with the real dialog.
        if (ok) value = answer;
        return ok;
    }
    QString text = QInputDialog::getText(parent, Q(caption), Q(prompt), QLineEdit::Normal, Q(value), &ok);
    if (ok) value = S(text);
    return ok;
}

bool ChooseExistingFile(QWidget* parent, const std::string& title, const std::string& startFolder,
                        const std::string& presetFile, std::string& chosen) {
    bool ok = false;
    if (Answered({UiDialogTestHook::TKind::File, title, {}, presetFile, startFolder}, ok, chosen)) return ok;
    QFileDialog dialog(parent, Q(title), Q(startFolder));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setSizeGripEnabled(true);
    if (!presetFile.empty()) dialog.selectFile(Q(presetFile));
    // Cancel, or an accept with no selection, returns false and leaves `chosen` as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    chosen = S(dialog.selectedFiles().first());
    return true;
}

bool ChooseFolder(QWidget* parent, const std::string& title, const std::string& startFolder, std::string& chosen) {
    bool ok = false;
    if (Answered({UiDialogTestHook::TKind::Folder, title, {}, {}, startFolder}, ok, chosen)) return ok;
    // Read-only: the chooser offers no button for creating folders.
    QString folder = QFileDialog::getExistingDirectory(parent, Q(title), Q(startFolder),
                                                       QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    // The dialog returns an empty string on Cancel.
    if (folder.isEmpty()) return false;
    chosen = S(folder);
    return true;
}

namespace UiDialogTestHook {
void PushAnswer(std::optional<std::string> answer) { Hook().Answers.push_back(std::move(answer)); }
const std::vector<TRequest>& Requests() { return Hook().Requests; }
bool HasAnswers() { return !Hook().Answers.empty(); }
// Empties both the answer queue and the request log, so queued answers and recorded requests from
// one test never reach the next.
void Reset() {
    Hook().Answers.clear();
    Hook().Requests.clear();
}
} // namespace UiDialogTestHook

} // namespace veldrin
