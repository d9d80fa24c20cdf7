// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "base/UserInterface.h"
#include <string>
#include <vector>
namespace veldrin {
bool TaskDialogAvailable();                 // true unless switched off
void SetTaskDialogAvailable(bool available);  // run-time switch to the standard-message-box fallback
int TaskMessageDlgFull(const std::string& Title, const std::string& Text, const std::string& ExpandedText,
                       TMsgDlgType DlgType, TMsgDlgButtons Buttons, const std::vector<std::string>& Captions,
                       TMsgDlgBtn DefaultButton, const std::string& ExpandButtonCaption);
int TaskMessageDlgExpanded(const std::string& Title, const std::string& Text, const std::string& ExpandedText,
                           TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton,
                           const std::string& ExpandButtonCaption);
int TaskMessageDlgTitled(const std::string& Title, const std::string& Text, TMsgDlgType DlgType,
                         TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton);
int TaskMessageDlgPlain(const std::string& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton);
int ConfirmSaveChanges();                      // 6, 7 or 2
bool ConfirmDelete(const std::string& Name);
bool ConfirmCancel();
int ConfirmOverwrite(const std::string& FileName);   // 6 or 7
// The standard message box ("Fehler"/"Warnung"/"Informationen"/"Bestätigen" captions, type icon).
int StandardMessageBox(const std::string& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton);

// Test hook: while answers are queued, the next dialogs (task dialogs, fallback boxes and StandardMessageBox)
// are not shown; each takes the next queued answer and is recorded.
namespace TaskDialogTestHook {
void PushAnswer(int result);
struct TAsked { TTaskMessage Message; bool Fallback = false; };
const std::vector<TAsked>& Asked();
void Reset();   // clears answers and records
}
} // namespace veldrin
