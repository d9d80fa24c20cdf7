// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/GuiUserInterface.h"

#include "shell/ApiTools.h"
#include "shell/TaskMessageDlg.h"

namespace veldrin {

// Unpacks the message into the dialog's separate parameters and returns the dialog's result
// unchanged.
int TGuiUserInterface::TaskMessageDlg(const TTaskMessage& m) {
    return TaskMessageDlgFull(m.Title, m.Text, m.ExpandedText, m.DlgType, m.Buttons, m.Captions, m.DefaultButton,
                              m.ExpandButtonCaption);
}

void TGuiUserInterface::ShowMessage(const std::string& text, TMsgDlgType type) {
    // OK button only, with OK as default; the box's result is discarded.
    StandardMessageBox(text, type, mbOK, mbOK);
}

int TGuiUserInterface::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                  TMsgDlgBtn defaultButton) {
    return StandardMessageBox(text, type, buttons, defaultButton);
}

// Qualified, because an unqualified call would find this member and recurse forever.
bool TGuiUserInterface::TaskDialogAvailable() const { return veldrin::TaskDialogAvailable(); }

bool TGuiUserInterface::ExecuteFile(const std::string& operation, const std::string& fileName,
                                    const std::string& parameters, int showCmd, bool showError) {
    // Qualified for the same reason; operation and showCmd are passed on, but the free function
    // ignores them.
    return veldrin::ExecuteFile(operation, fileName, parameters, showCmd, showError);
}

} // namespace veldrin
