// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the core asks its user without knowing any GUI: the desktop program implements this
// with its task message dialog, veldrin-cli for a terminal, tests with a scripted answerer.
#include <string>
#include <vector>

namespace veldrin {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Button kinds; a button set is an OR of these. Shown in this order.
enum TMsgDlgBtn : unsigned { mbYes = 1u, mbNo = 2u, mbOK = 4u, mbCancel = 8u };
using TMsgDlgButtons = unsigned;

// Result numbers of the buttons.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

struct TTaskMessage {
    std::string Title;
    std::string Text;          // may hold <a href="...">links</a>
    std::string ExpandedText;
    TMsgDlgType DlgType = TMsgDlgType::mtInformation;
    TMsgDlgButtons Buttons = mbOK;
    std::vector<std::string> Captions;
    TMsgDlgBtn DefaultButton = mbOK;
    std::string ExpandButtonCaption;
};

// Show modes of ExecuteFile: the window shown normally, and shown as it is.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

class TUserInterface {
public:
    virtual ~TUserInterface() = default;
    // The task message dialog; returns the chosen button's result number.
    virtual int TaskMessageDlg(const TTaskMessage& message) = 0;
    // The standard message box with the single button OK.
    virtual void ShowMessage(const std::string& text, TMsgDlgType type) = 0;
    // The standard message box with a choice of buttons; where there is none, the plain task dialog.
    virtual int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                           TMsgDlgBtn defaultButton);
    virtual bool TaskDialogAvailable() const = 0;
    // Hands a file to the desktop ("open"); false when that failed.
    virtual bool ExecuteFile(const std::string& operation, const std::string& fileName,
                             const std::string& parameters, int showCmd, bool showError) = 0;
};

// Answers every question with its default button and stays silent: for callers without a user.
class TSilentUserInterface : public TUserInterface {
public:
    int TaskMessageDlg(const TTaskMessage& message) override { return ResultOf(message.DefaultButton); }
    void ShowMessage(const std::string&, TMsgDlgType) override {}
    bool TaskDialogAvailable() const override { return true; }
    bool ExecuteFile(const std::string&, const std::string&, const std::string&, int, bool) override { return true; }
    static int ResultOf(TMsgDlgBtn button);
};

// The shapes the program asks in, over any TUserInterface.
int TaskMessageDlgPlain(TUserInterface& ui, const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        TMsgDlgBtn defaultButton);
int TaskMessageDlgTitled(TUserInterface& ui, const std::string& title, const std::string& text, TMsgDlgType type,
                         TMsgDlgButtons buttons, TMsgDlgBtn defaultButton);

// Removes the <a href...> and </a> tags and keeps the link texts; an unterminated tag stops it.
void RemoveHyperlinks(std::string& text);

} // namespace veldrin
