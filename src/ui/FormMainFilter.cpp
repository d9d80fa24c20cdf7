// The "Dateifilter" page: include and exclude masks and the two exclusion options.
#include "base/Constants.h"
#include "base/Error.h"
#include "base/Text.h"
#include "shell/TaskMessageDlg.h"
#include "ui/FormHelpers.h"
#include "ui/FormMain.h"
#include "ui/RelativeFileName.h"
#include "ui/UiDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <filesystem>
#include <fmt/format.h>

namespace veldrin {

namespace {

// Makes a memo that holds one mask per line. With wrapping off, a long mask stays on one visual
// line, and Tab moves the focus on instead of typing a tab character into a mask.
QPlainTextEdit* NewMaskMemo(QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true);
    return memo;
}

// Gives the button the platform's standard file icon from the parent's style. The caption keeps
// its & so the following letter becomes the button's mnemonic.
QPushButton* NewAddButton(const char* caption, QWidget* parent) {
    auto* button = new QPushButton(parent->style()->standardIcon(QStyle::SP_FileIcon), QString::fromUtf8(caption), parent);
    button->setToolTip(QStringLiteral("Einzelne Datei hinzufügen"));
    return button;
}

} // namespace

// Builds the filter page on TabShFilter, lays it out in a grid and wires every control. Any edit
// in either memo and any toggle of either box only sets the project's modified flag through
// ProjectOptionChange; the values are read elsewhere.
void TFormMain::CreateFilterPage() {
    QWidget* page = TabShFilter;
    const QString hint =
        QStringLiteral("Sie können direkt in die Liste schreiben oder einzelne Dateien mit \"Neu\" hinzufügen");
    MemoIncludeFiles = NewMaskMemo(page);
    LabelIncludeFiles = new QLabel(
        QStringLiteral("&Aufnehmen: Folgende Dateien berücksichtigen (Beispiele: *.html, *.php, rss.xml, "
                       "verzeichnis\\datei.xyz)"),
        page);
    // The buddy makes the label's Alt mnemonic move the focus into the memo, since a label cannot
    // take the focus itself.
    LabelIncludeFiles->setBuddy(MemoIncludeFiles);
    LabelIncludeFiles->setToolTip(hint);
    BtnIncludeFiles = NewAddButton("&Neu...", page);
    MemoExcludeFiles = NewMaskMemo(page);
    LabelExcludeFiles = new QLabel(
        QStringLiteral("Ausschließe&n: Folgende Dateien nicht berücksichtigen (Beispiele: *_vti_cnf\\*, "
                       "verzeichnis\\dateiname.xyz)"),
        page);
    LabelExcludeFiles->setBuddy(MemoExcludeFiles);
    LabelExcludeFiles->setToolTip(hint);
    BtnExcludeFiles = NewAddButton("N&eu...", page);
    CBExcludeEmptyFiles = new QCheckBox(QStringLiteral("&Leere Dateien nicht aufnehmen"), page);
    CBExcludeEmptyFiles->setToolTip(QStringLiteral("Dateigröße = 0 Byte"));
    // Both exclusion boxes start checked until something else sets them.
    CBExcludeEmptyFiles->setChecked(true);
    CBExcludeNoindexFiles = new QCheckBox(QStringLiteral("NOINDE&X-Dateien nicht aufnehmen"), page);
    CBExcludeNoindexFiles->setToolTip(QStringLiteral("HTML-Tag robots=\"noindex\""));
    CBExcludeNoindexFiles->setChecked(true);
    LinkLabelHelpInEx = NewLinkLabel(QStringLiteral("Hilfeseite öffnen"),
                                     Q(std::string(ProductHomePage) + "datei-filter.html"), page);

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(12, 8, 12, 8);
    // Only column 0 stretches, so the memos take the spare width and the buttons in column 1 keep
    // their natural size.
    grid->setColumnStretch(0, 1);
    grid->addWidget(LabelIncludeFiles, 0, 0, 1, 2);
    grid->addWidget(MemoIncludeFiles, 1, 0);
    grid->addWidget(BtnIncludeFiles, 1, 1, Qt::AlignTop);
    grid->addWidget(LabelExcludeFiles, 2, 0, 1, 2);
    grid->addWidget(MemoExcludeFiles, 3, 0);
    grid->addWidget(BtnExcludeFiles, 3, 1, Qt::AlignTop);
    grid->addWidget(CBExcludeEmptyFiles, 4, 0);
    grid->addWidget(CBExcludeNoindexFiles, 5, 0);
    grid->addWidget(LinkLabelHelpInEx, 5, 1, Qt::AlignRight);
    // Spare height is split 1:2 between the include row and the exclude row.
    grid->setRowStretch(1, 1);
    grid->setRowStretch(3, 2);   // the exclude list grows with the window

    for (QPlainTextEdit* memo : {MemoIncludeFiles, MemoExcludeFiles})
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { ProjectOptionChange(); });
    for (QCheckBox* box : {CBExcludeEmptyFiles, CBExcludeNoindexFiles})
        connect(box, &QCheckBox::toggled, this, [this] { ProjectOptionChange(); });
    // Both buttons share one handler, which tells them apart by the captured pointer. Guarded
    // wraps the call, so an exception thrown by the handler goes to Guarded rather than straight
    // into Qt's signal dispatch.
    for (QPushButton* button : {BtnIncludeFiles, BtnExcludeFiles})
        connect(button, &QPushButton::clicked, this,
                [this, button] { Guarded([this, button] { BtnInExcludeFilesClick(button); }); });
    connect(LinkLabelHelpInEx, &QLabel::linkActivated, this, [this](const QString& l) { LinkLabelURLLinkClick(l); });
}

// Adds one chosen file, relative to the local path, to the memo that belongs to the clicked
// button, unless it is already listed.
void TFormMain::BtnInExcludeFilesClick(QObject* sender) {
    std::string chosen;
    // Cancelling the dialog changes nothing, not even the remembered folder.
    if (!ChooseExistingFile(this, "Datei wählen", FOpenDlgFileFolder, "", chosen)) return;
    // Remembers the chosen file's folder as the next start folder, e.g. a chosen
    // "C:\site\a\b.html" gives "C:\site\a".
    FOpenDlgFileFolder = std::filesystem::path(chosen).parent_path().string();
    QPlainTextEdit* memo = nullptr;
    // Only the two add buttons are valid senders; any other object throws.
    if (sender == BtnIncludeFiles)
        memo = MemoIncludeFiles;
    else if (sender == BtnExcludeFiles)
        memo = MemoExcludeFiles;
    else
        throw Error("Interner Fehler");
    const std::string relative = RelativeFileName(S(EditLocalPath->text()), chosen);
    // Splitting on '\n' turns a final line break into an empty last element, e.g. "a\nb\n" gives
    // ["a", "b", ""], and the check further down relies on that.
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Entries are compared ignoring letter case, so "Dir\A.html" counts as already listed when
        // "dir\a.html" is present.
        if (!SameTextIgnoreCase(S(line), relative)) continue;
        StandardMessageBox(fmt::format("\"{}\" ist bereits in der Liste enthalten.", relative),
                           TMsgDlgType::mtInformation, mbOK, mbOK);
        return;
    }
    // After a final line break the new line takes the empty last line, as a line of its own.
    if (!memo->document()->isEmpty() && lines.last().isEmpty()) {
        QTextCursor end(memo->document());
        end.movePosition(QTextCursor::End);
        end.insertText(Q(relative));
    } else {
        // Without a trailing break the entry goes on a new line after the last text.
        memo->appendPlainText(Q(relative));
    }
}

} // namespace veldrin
