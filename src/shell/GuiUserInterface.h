// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "base/UserInterface.h"

namespace veldrin {

// The core's user interface in the desktop program: questions go to the task message dialog,
// messages to the standard message box, documents to the desktop.
class TGuiUserInterface : public TUserInterface {
public:
    int TaskMessageDlg(const TTaskMessage& message) override;
    void ShowMessage(const std::string& text, TMsgDlgType type) override;
    int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   TMsgDlgBtn defaultButton) override;
    bool TaskDialogAvailable() const override;
    bool ExecuteFile(const std::string& operation, const std::string& fileName, const std::string& parameters,
                     int showCmd, bool showError) override;
};

} // namespace veldrin
