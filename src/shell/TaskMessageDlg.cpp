// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/TaskMessageDlg.h"

#include "shell/ApiTools.h"
#include "shell/LinkLabel.h"
#include "shell/MessageText.h"
#include "shell/TaskDialogObserver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <deque>
#include <map>
#include <fmt/format.h>

namespace veldrin {
namespace {

// False sends every task dialog call to the plain message box, with the expanded text appended and
// links removed.
bool gTaskDialogAvailable = true;
// Answers queued by tests, taken oldest first, one for each dialog asked.
std::deque<int> gScriptedAnswers;
// Every dialog answered from the queue, together with whether it came through the standard box.
std::vector<TaskDialogTestHook::TAsked> gAsked;

// One kind of button: its flag bit in TMsgDlgButtons, the caption used when none is given, the
// value exec returns for it, and its QMessageBox counterpart.
struct TButtonKind {
    TMsgDlgBtn Kind;
    const char* DefaultCaption;
    int Result;
    QMessageBox::StandardButton Standard;
};

// The order in which every dialog places its buttons.
constexpr TButtonKind kButtonKinds[] = {
    {mbYes, "&Ja", mrYes, QMessageBox::Yes},
    {mbNo, "&Nein", mrNo, QMessageBox::No},
    {mbOK, "OK", mrOk, QMessageBox::Ok},
    {mbCancel, "Abbrechen", mrCancel, QMessageBox::Cancel},
};

// The window title for each type; a value outside the four types gets an empty title.
QString TypeCaption(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Warnung");
    case TMsgDlgType::mtError: return QStringLiteral("Fehler");
    case TMsgDlgType::mtInformation: return QStringLiteral("Informationen");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Bestätigen");
    }
    return {};
}

QStyle::StandardPixmap TypePixmap(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning: return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError: return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation: return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    }
    return QStyle::SP_MessageBoxInformation;
}

QMessageBox::Icon TypeMessageBoxIcon(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Escape and the close box answer Cancel only where Cancel is offered or OK is the only button.
bool CancelAllowed(TMsgDlgButtons buttons) {
    // For example, mbYes | mbNo gives false, while mbOK alone or mbOK | mbCancel gives true.
    return (buttons & mbCancel) != 0 || buttons == mbOK;
}

// While a test has queued answers, a dialog is recorded and answered without being shown.
bool TakeScriptedAnswer(const TTaskMessage& message, bool fallback, int& result) {
    if (gScriptedAnswers.empty()) return false;
    // `fallback` is true for the standard-box path and false for the task dialog.
    gAsked.push_back({message, fallback});
    result = gScriptedAnswers.front();
    gScriptedAnswers.pop_front();
    return true;
}

// The window a message belongs to: the active one, else the program's main window (a visible top-level
// window that is no dialog), so that a message never lands in the middle of the screen while a window is open.
QWidget* OwnerWindow() {
    // Otherwise the first visible plain window is used; dialogs and tool windows have other window
    // types and are passed over. nullptr leaves the message without a parent.
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() == Qt::Window) return window;
    return nullptr;
}

// Centred on its owner and kept inside the owner's screen; centred on the screen without an owner.
void CenterOnOwner(QWidget& dialog, const QWidget* owner) {
    // The size must be final before the position is worked out from it.
    dialog.adjustSize();
    QScreen* screen = owner ? owner->screen() : dialog.screen();
    // A widget that has not been shown yet may report no screen; the primary screen is used then.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    QRect placed(QPoint(), dialog.size());
    placed.moveCenter(owner ? owner->frameGeometry().center() : area.center());
    // The upper bound is the last left edge that keeps the dialog inside the area. max keeps that
    // bound at or above the lower one, as std::clamp requires, and pins a dialog wider than the
    // area to the left edge. In an area spanning x 0 to 1919, a 400-wide dialog centred at x 1900
    // would start at 1700 and is moved to 1520.
    placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() + 1 - placed.width())));
    placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() + 1 - placed.height())));
    dialog.move(placed.topLeft());
}

// The task dialog: bold main instruction, text with clickable links, optional expanded text
// behind an expand button, and one push button per offered kind.
class TAppTaskMessageDlg : public QDialog {
public:
    TAppTaskMessageDlg(const TTaskMessage& m, QWidget* owner) : QDialog(owner), FCancelAllowed(CancelAllowed(m.Buttons)) {
        setWindowTitle(TypeCaption(m.DlgType));
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        // Without Cancel the title bar offers no close box, which matches what reject does.
        setWindowFlag(Qt::WindowCloseButtonHint, FCancelAllowed);

        auto* icon = new QLabel;
        icon->setObjectName(QStringLiteral("MainIcon"));
        int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(TypePixmap(m.DlgType), nullptr, this).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);

        auto* texts = new QVBoxLayout;
        auto* instruction = new QLabel(QString::fromStdString(m.Title));
        instruction->setObjectName(QStringLiteral("MainInstruction"));
        QFont bold = instruction->font();
        bold.setBold(true);
        // pointSizeF is -1 for a font set in pixels; such a font keeps its size and only turns
        // bold.
        if (bold.pointSizeF() > 0) bold.setPointSizeF(bold.pointSizeF() * 1.25);
        instruction->setFont(bold);
        instruction->setWordWrap(true);
        // An empty title hides the bold line rather than leaving an empty gap above the text.
        instruction->setVisible(!m.Title.empty());
        texts->addWidget(instruction);

        auto* content = NewTextLabel(QStringLiteral("ContentText"), m.Text);
        content->setVisible(!m.Text.empty());
        texts->addWidget(content);

        auto* top = new QHBoxLayout;
        top->addWidget(icon);
        top->addLayout(texts, 1);

        auto* buttons = new QHBoxLayout;
        if (!m.ExpandedText.empty()) {
            auto* expanded = NewTextLabel(QStringLiteral("ExpandedText"), m.ExpandedText);
            // The label stays hidden until the expand button is checked; the button exists only
            // when there is expanded text.
            expanded->hide();
            texts->addWidget(expanded);
            auto* expand = new QToolButton;
            expand->setObjectName(QStringLiteral("ExpandButton"));
            expand->setText(QString::fromStdString(m.ExpandButtonCaption.empty() ? "Einblenden"
                                                                                  : m.ExpandButtonCaption));
            expand->setCheckable(true);
            expand->setAutoRaise(true);
            expand->setArrowType(Qt::DownArrow);
            expand->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            connect(expand, &QToolButton::toggled, this, [this, expand, expanded](bool on) {
                expanded->setVisible(on);
                expand->setArrowType(on ? Qt::UpArrow : Qt::DownArrow);
                // Under SetFixedSize this makes the dialog grow and shrink with the text that is
                // shown.
                adjustSize();
            });
            buttons->addWidget(expand);
        }
        // The stretch pushes the reply buttons to the right while the expand button stays on the
        // left.
        buttons->addStretch(1);
        AddButtons(*buttons, m);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addSpacing(8);
        layout->addLayout(buttons);
        // The user cannot resize the dialog; it always takes its layout's size.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    void reject() override {
        // Escape and the close box both end here. Where Cancel is not allowed nothing happens and
        // the dialog stays open; otherwise exec returns mrCancel.
        if (FCancelAllowed) done(mrCancel);
    }

    QPushButton* ButtonFor(int result) const {
        // Finds the button by the name AddButtons gave it; nullptr when that result is not
        // offered.
        return findChild<QPushButton*>(QStringLiteral("Button%1").arg(result));
    }

private:
    QLabel* NewTextLabel(const QString& name, const std::string& text) {
        auto* label = new TLinkLabel(MessageTextToHtml(text));
        label->setObjectName(name);
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->setMinimumWidth(360);
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // Qt does not open links itself; linkActivated reaches the handler below instead.
        label->setOpenExternalLinks(false);
        // A link opens in the desktop's handler; the question stays open, and Enter then answers it with the
        // default button rather than opening the link again.
        connect(label, &QLabel::linkActivated, this, [this](const QString& url) {
            OpenDocument(url.toStdString(), true);
            if (FDefaultButton) FDefaultButton->setFocus(Qt::OtherFocusReason);
        });
        return label;
    }

    void AddButtons(QHBoxLayout& row, const TTaskMessage& m) {
        size_t number = 0;
        QPushButton* defaultButton = nullptr;
        for (const auto& kind : kButtonKinds) {
            // Kinds that are not offered are skipped and use up no caption.
            if ((m.Buttons & kind.Kind) == 0) continue;
            ++number;
            // Captions go to the offered buttons in kButtonKinds order. For mbYes | mbNo |
            // mbCancel, caption 1 is Yes, 2 is No and 3 is Cancel. A missing or short list falls
            // back to the default captions.
            std::string caption = m.Captions.size() >= number ? m.Captions[number - 1] : kind.DefaultCaption;
            auto* button = new QPushButton(QString::fromStdString(caption));
            button->setObjectName(QStringLiteral("Button%1").arg(kind.Result));
            int result = kind.Result;
            // done(result) makes exec return this button's result.
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
            row.addWidget(button);
            if (kind.Kind == m.DefaultButton) defaultButton = button;
        }
        // When the default kind is not among the offered buttons, no button is made default and
        // FDefaultButton stays null, so a clicked link moves the focus nowhere.
        if (defaultButton) {
            defaultButton->setDefault(true);
            defaultButton->setFocus();
        }
        FDefaultButton = defaultButton;
    }

    bool FCancelAllowed;
    QPushButton* FDefaultButton = nullptr;
};

// The standard message box, with Escape and the close box bound by the same rule as the task dialog.
class TStandardBox : public QMessageBox {
public:
    TStandardBox(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                 QWidget* owner)
        : QMessageBox(owner), FCancelAllowed(CancelAllowed(buttons)) {
        setWindowTitle(TypeCaption(type));
        setIcon(TypeMessageBoxIcon(type));
        // Plain text, so any markup in the text is shown as typed.
        setTextFormat(Qt::PlainText);
        setText(text);
        for (const auto& kind : kButtonKinds) {
            if ((buttons & kind.Kind) == 0) continue;
            QAbstractButton* button = addButton(kind.Standard);
            // The German default captions replace Qt's own; this box takes no captions from the
            // caller.
            button->setText(QString::fromUtf8(kind.DefaultCaption));
            button->setObjectName(QStringLiteral("Button%1").arg(kind.Result));
            // Maps each button back to the program's result value, which Result and ButtonFor
            // read.
            FResults[button] = kind.Result;
            if (kind.Kind == defaultButton) setDefaultButton(static_cast<QPushButton*>(button));
            // Escape is bound by the CancelAllowed rule: to Cancel where it is offered, else to a
            // lone OK.
            if (kind.Kind == mbCancel || buttons == mbOK) setEscapeButton(button);
        }
    }

    int Result() const {
        auto it = FResults.find(clickedButton());
        // When no button was clicked, as when the box was closed some other way, the result counts
        // as mrCancel.
        return it == FResults.end() ? mrCancel : it->second;
    }

    QAbstractButton* ButtonFor(int result) const {
        for (const auto& [button, r] : FResults)
            if (r == result) return button;
        return nullptr;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Escape is swallowed where Cancel is not allowed; closeEvent refuses the close box under
        // the same rule.
        if (event->key() == Qt::Key_Escape && !FCancelAllowed) return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!FCancelAllowed) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool FCancelAllowed;
    std::map<QAbstractButton*, int> FResults;
};

int ShowStandardBox(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
    TTaskMessage asked;
    asked.Text = text;
    asked.DlgType = type;
    asked.Buttons = buttons;
    asked.DefaultButton = defaultButton;
    int result = mrNone;
    // This call has no title, so the title stays empty in the test record.
    if (TakeScriptedAnswer(asked, true, result)) return result;

    // The text is shown plain, with its line ends turned into LF.
    TStandardBox box(MessageTextToPlain(text), type, buttons, defaultButton, OwnerWindow());
    ObserveShownDialog(box, TypeCaption(type), {}, MessageTextToPlain(text),
                       [&box](int r) { return box.ButtonFor(r); });
    box.exec();
    // The result comes from the clicked button through FResults, not from exec.
    return box.Result();
}

} // namespace

bool TaskDialogAvailable() { return gTaskDialogAvailable; }
void SetTaskDialogAvailable(bool available) { gTaskDialogAvailable = available; }

int TaskMessageDlgFull(const std::string& Title, const std::string& Text, const std::string& ExpandedText,
                       TMsgDlgType DlgType, TMsgDlgButtons Buttons, const std::vector<std::string>& Captions,
                       TMsgDlgBtn DefaultButton, const std::string& ExpandButtonCaption) {
    // The title is dropped on this path, and Text and ExpandedText are joined by a CR LF before
    // RemoveHyperlinks.
    if (!TaskDialogAvailable()) {
        std::string message = Text;
        if (!ExpandedText.empty()) message += "\r\n" + ExpandedText;
        RemoveHyperlinks(message);
        return ShowStandardBox(message, DlgType, Buttons, DefaultButton);
    }
    TTaskMessage m{Title, Text, ExpandedText, DlgType, Buttons, Captions, DefaultButton, ExpandButtonCaption};
    int result = mrNone;
    // This is checked after the path is chosen, so the recorded flag tells tests which dialog
    // would have shown.
    if (TakeScriptedAnswer(m, false, result)) return result;

    QWidget* owner = OwnerWindow();
    TAppTaskMessageDlg dialog(m, owner);
    // Positioned before ObserveShownDialog and exec, so the dialog opens already in its place.
    CenterOnOwner(dialog, owner);
    ObserveShownDialog(dialog, dialog.windowTitle(), QString::fromStdString(Title), MessageTextToPlain(Text),
                       [&dialog](int r) { return dialog.ButtonFor(r); });
    // exec returns the value given to done: a button's result, or mrCancel from reject.
    return dialog.exec();
}

int TaskMessageDlgExpanded(const std::string& Title, const std::string& Text, const std::string& ExpandedText,
                           TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton,
                           const std::string& ExpandButtonCaption) {
    // With no captions, every button gets its default caption.
    return TaskMessageDlgFull(Title, Text, ExpandedText, DlgType, Buttons, {}, DefaultButton, ExpandButtonCaption);
}

int TaskMessageDlgTitled(const std::string& Title, const std::string& Text, TMsgDlgType DlgType,
                         TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton) {
    return TaskMessageDlgFull(Title, Text, "", DlgType, Buttons, {}, DefaultButton, "");
}

int TaskMessageDlgPlain(const std::string& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        TMsgDlgBtn DefaultButton) {
    // An empty title hides the main instruction line.
    return TaskMessageDlgTitled("", Text, DlgType, Buttons, DefaultButton);
}

int ConfirmSaveChanges() {
    // Captions follow button order: Speichern answers mrYes, Nicht speichern mrNo and Abbrechen
    // mrCancel.
    return TaskMessageDlgFull("Speichern?", "Möchten Sie die Änderungen speichern?", "",
                              TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel,
                              {"&Speichern", "&Nicht speichern", "Abbrechen"}, mbYes, "");
}

bool ConfirmDelete(const std::string& Name) {
    // Only mrYes, from the Löschen button, counts as yes. Cancel is not offered, so Escape and the
    // close box do nothing.
    return TaskMessageDlgFull("Löschen?", fmt::format("Möchten Sie \"{}\" aus der Liste entfernen?", Name), "",
                              TMsgDlgType::mtConfirmation, mbYes | mbNo, {"&Löschen", "&Nicht löschen"}, mbYes,
                              "") == mrYes;
}

bool ConfirmCancel() {
    // True only for the Ja button.
    return TaskMessageDlgPlain("Möchten Sie wirklich abbrechen?", TMsgDlgType::mtConfirmation, mbYes | mbNo,
                               mbYes) == mrYes;
}

int ConfirmOverwrite(const std::string& FileName) {
    int result = TaskMessageDlgExpanded("Überschreiben?",
                                        fmt::format("Soll die Datei \"{}\" überschrieben werden?", FileName), "",
                                        TMsgDlgType::mtConfirmation, mbYes | mbNo, mbYes, "");
    // Only Yes and No are offered, so Escape does nothing. A mrCancel result, such as a queued
    // test answer, is reported as mrNo.
    return result == mrCancel ? mrNo : result;
}

int StandardMessageBox(const std::string& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                       TMsgDlgBtn DefaultButton) {
    // Always the plain box, whatever TaskDialogAvailable says; links are not removed from the text
    // on this path.
    return ShowStandardBox(Text, DlgType, Buttons, DefaultButton);
}

namespace TaskDialogTestHook {
// Queued answers are used first in, first out, by the next dialogs of either kind.
void PushAnswer(int result) { gScriptedAnswers.push_back(result); }
const std::vector<TAsked>& Asked() { return gAsked; }
void Reset() {
    // Clears both the pending answers and the record of dialogs asked.
    gScriptedAnswers.clear();
    gAsked.clear();
}
} // namespace TaskDialogTestHook

} // namespace veldrin
