// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/UserInterface.h"

#include "base/Text.h"

namespace veldrin {

// Maps a default button to its result number. A value that is not one single button, such as mbYes
// | mbNo (3), matches no case and gives mrNone.
int TSilentUserInterface::ResultOf(TMsgDlgBtn button) {
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    }
    return mrNone;
}

// Goes through TaskMessageDlgPlain and TaskMessageDlgTitled with an empty title into
// TaskMessageDlg. An interface that implements only TaskMessageDlg therefore answers MessageDlg
// too.
int TUserInterface::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                               TMsgDlgBtn defaultButton) {
    return TaskMessageDlgPlain(*this, text, type, buttons, defaultButton);
}

int TaskMessageDlgPlain(TUserInterface& ui, const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        TMsgDlgBtn defaultButton) {
    return TaskMessageDlgTitled(ui, "", text, type, buttons, defaultButton);
}

int TaskMessageDlgTitled(TUserInterface& ui, const std::string& title, const std::string& text, TMsgDlgType type,
                         TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
    TTaskMessage m;
    m.Title = title;
    m.Text = text;
    m.DlgType = type;
    m.Buttons = buttons;
    m.DefaultButton = defaultButton;
    return ui.TaskMessageDlg(m);
}

void RemoveHyperlinks(std::string& text) {
    for (;;) {
        // Lowered afresh each round because every erase shifts positions; positions found in the
        // lowered copy are used on text. Example: "See <A HREF='x'>here</a>." becomes "See here.".
        std::string lower = LowerAscii(text);
        size_t start = lower.find("<a href");
        if (start == std::string::npos) return;
        size_t end = text.find('>', start);
        if (end == std::string::npos) return;
        text.erase(start, end - start + 1);
        size_t close = LowerAscii(text).find("</a>");
        // Removes the first "</a>" left anywhere in the text, not only one after the tag just
        // removed.
        if (close != std::string::npos) text.erase(close, 4);
    }
}

} // namespace veldrin
