// SPDX-License-Identifier: GPL-3.0-or-later
// The "Dateifilter" page: the mask lists, their "Neu..." buttons and the tidying of their lines.
#include "ui/FilterPage.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "base/Files.h"
#include "base/Text.h"
#include "project/SitemapProject.h"
#include "shell/ApiTools.h"
#include "shell/TaskMessageDlg.h"
#include "ui/FormHelpers.h"
#include "ui/MemoLines.h"
#include "ui/RelativeFileName.h"
#include "ui/UiDialogs.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <filesystem>
#include <fmt/format.h>

namespace veldrin {

namespace {

// Without wrapping, each mask stays on one visual line. Tab moves focus instead of typing a tab
// character into the mask list.
QPlainTextEdit* NewMaskMemo(QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true);
    return memo;
}

QPushButton* NewAddButton(const char* caption, QWidget* parent) {
    // Each list has its own button; the click handler tells them apart by the pointer it captures.
    auto* button = new QPushButton(parent->style()->standardIcon(QStyle::SP_FileIcon), QString::fromUtf8(caption), parent);
    button->setToolTip(QStringLiteral("Einzelne Datei hinzufügen"));
    return button;
}

} // namespace

TFilterPage::TFilterPage(std::function<std::string()> localPath, std::function<void()> onChange)
    : FLocalPath(std::move(localPath)), FOnChange(std::move(onChange)) {
    QWidget* page = this;
    const QString hint =
        QStringLiteral("Sie können direkt in die Liste schreiben oder einzelne Dateien mit \"Neu\" hinzufügen");
    MemoIncludeFiles = NewMaskMemo(page);
    LabelIncludeFiles = new QLabel(
        QStringLiteral("&Aufnehmen: Folgende Dateien berücksichtigen (Beispiele: *.html, *.php, rss.xml, "
                       "verzeichnis\\datei.xyz)"),
        page);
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
    // Both boxes start checked; ProjectToPage sets them to the project's values.
    CBExcludeEmptyFiles->setChecked(true);
    CBExcludeNoindexFiles = new QCheckBox(QStringLiteral("NOINDE&X-Dateien nicht aufnehmen"), page);
    CBExcludeNoindexFiles->setToolTip(QStringLiteral("HTML-Tag robots=\"noindex\""));
    CBExcludeNoindexFiles->setChecked(true);
    LinkLabelHelpInEx = NewLinkLabel(QStringLiteral("Hilfeseite öffnen"),
                                     Q(std::string(ProductHomePage) + "datei-filter.html"), page);

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(12, 8, 12, 8);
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
    grid->setRowStretch(1, 1);
    // The exclude list gets twice the stretch of the include list, so of every extra 30 pixels of
    // height it takes 20.
    grid->setRowStretch(3, 2);   // the exclude list grows with the window

    for (QPlainTextEdit* memo : {MemoIncludeFiles, MemoExcludeFiles}) {
        // textChanged also fires for text set in code, including the rewrite done in
        // MemoIncExclFilesExit, so a tidy-up that changes the text also counts as an edit.
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { FOnChange(); });
        // The filter watches both lists for losing focus; eventFilter then tidies the list the
        // focus left.
        memo->installEventFilter(this);
    }
    for (QCheckBox* box : {CBExcludeEmptyFiles, CBExcludeNoindexFiles})
        connect(box, &QCheckBox::toggled, this, [this] { FOnChange(); });
    for (QPushButton* button : {BtnIncludeFiles, BtnExcludeFiles})
        connect(button, &QPushButton::clicked, this,
                [this, button] { Guarded([this, button] { BtnInExcludeFilesClick(button); }); });
    connect(LinkLabelHelpInEx, &QLabel::linkActivated, this, [](const QString& l) { OpenDocument(S(l), true); });
}

bool TFilterPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == MemoIncludeFiles || watched == MemoExcludeFiles)) {
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving a list means focus moving elsewhere in the window, not a popup or another window.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            Guarded([this, watched] { MemoIncExclFilesExit(static_cast<QPlainTextEdit*>(watched)); });
    }
    // The focus event is only observed here, never consumed, so the list still gets it after the
    // tidy-up.
    return QWidget::eventFilter(watched, event);
}

void TFilterPage::ProjectToPage(const TSitemapProject& p) {
    SetMemoLines(MemoIncludeFiles, p.FileInclude());
    SetMemoLines(MemoExcludeFiles, p.FileExclude());
    CBExcludeEmptyFiles->setChecked(p.ExcludeEmptyFiles());
    CBExcludeNoindexFiles->setChecked(p.ExcludeNoIndexFiles());
}

void TFilterPage::PageToProject(TSitemapProject& p) const {
    // The lists are read back line by line, in whatever state the last tidy-up left them.
    p.FileInclude() = MemoLines(MemoIncludeFiles);
    p.FileExclude() = MemoLines(MemoExcludeFiles);
    p.SetExcludeEmptyFiles(CBExcludeEmptyFiles->isChecked());
    p.SetExcludeNoIndexFiles(CBExcludeNoindexFiles->isChecked());
}

void TFilterPage::BtnInExcludeFilesClick(QObject* sender) {
    std::string chosen;
    if (!ChooseExistingFile(this, "Datei wählen", FOpenDlgFileFolder, "", chosen)) return;
    // The chooser's folder is remembered for its next use from either button.
    FOpenDlgFileFolder = PathText(PathOf(chosen).parent_path());
    QPlainTextEdit* memo = nullptr;
    if (sender == BtnIncludeFiles)
        memo = MemoIncludeFiles;
    else if (sender == BtnExcludeFiles)
        memo = MemoExcludeFiles;
    else
        throw Error("Interner Fehler");
    // The chosen file is written relative to the local folder typed on the Start page, the same
    // form the existing lines are compared in.
    const std::string relative = RelativeFileName(FLocalPath(), chosen);
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Lines are compared case-insensitively, so "Datei.html" already in the list blocks
        // "datei.html". A duplicate only shows a message and adds nothing.
        if (!SameTextIgnoreCase(S(line), relative)) continue;
        StandardMessageBox(fmt::format("\"{}\" ist bereits in der Liste enthalten.", relative),
                           TMsgDlgType::mtInformation, mbOK, mbOK);
        return;
    }
    // After a final line break the new line takes the empty last line, as a line of its own.
    if (!memo->document()->isEmpty() && lines.last().isEmpty()) {
        // Example: the text "a.html\n" splits into "a.html" and "", so the new name fills the
        // empty last line, giving "a.html\nb.html". appendPlainText would have left a blank line
        // between them.
        QTextCursor end(memo->document());
        end.movePosition(QTextCursor::End);
        end.insertText(Q(relative));
    } else {
        // An empty document also splits into one empty string. It is handled here, where
        // appendPlainText gives just the new line.
        memo->appendPlainText(Q(relative));
    }
}

void TFilterPage::MemoIncExclFilesExit(QPlainTextEdit* memo) {
    // Example tidy-up: "img/\n\n*.html" becomes "img\n*.html". Slashes turn into backslashes,
    // trailing backslashes are cut off, and lines left empty are dropped. A line holding only
    // spaces is kept.
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    if (memo->document()->isEmpty()) lines.clear();
    // The loop runs backwards, so removeAt does not shift lines it has not reached yet.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QString line = lines[i];
        line.replace(QLatin1Char('/'), QLatin1Char('\\'));
        while (line.endsWith(QLatin1Char('\\'))) line.chop(1);
        if (line.isEmpty())
            lines.removeAt(i);
        else
            lines[i] = line;
    }
    const QString text = lines.join(QLatin1Char('\n'));
    // The text is rewritten only if the tidy-up changed it. Otherwise it stays as it is:
    // textChanged does not fire and FOnChange is not called.
    if (text != memo->toPlainText()) memo->setPlainText(text);
}

} // namespace veldrin
