// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/TaskDialogObserver.h"

#include <QAbstractButton>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace veldrin {

#ifdef VELDRIN_TEST_HOOKS
namespace {

constexpr const char* kLogVariable = "VELDRIN_DIALOG_LOG";
constexpr const char* kAnswerVariable = "VELDRIN_AUTO_ANSWER";

void AppendToLog(const QString& caption, const QString& title, const QString& text) {
    // An unset or empty variable means nothing is logged. The file is opened and closed again for
    // each dialog.
    const QString path = qEnvironmentVariable(kLogVariable);
    if (path.isEmpty()) return;
    QFile log(path);
    if (!log.open(QIODevice::Append | QIODevice::Text)) return;
    // Line breaks become a literal backslash-n so that each dialog takes exactly one line of the
    // log.
    QString line = caption + u'|' + title + u'|' + QString(text).replace(u'\n', QStringLiteral("\\n"));
    log.write((line + u'\n').toUtf8());
}

// Takes the first answer off the list and leaves the rest for later dialogs; 0 when none is queued.
int TakeAutoAnswer() {
    // For "6,7" this dialog gets 6 and the variable becomes "7". Empty entries are skipped, and an
    // entry that is not a number reads as 0 and so answers nothing.
    QStringList answers = qEnvironmentVariable(kAnswerVariable).split(u',', Qt::SkipEmptyParts);
    if (answers.isEmpty()) return 0;
    int result = answers.takeFirst().trimmed().toInt();
    if (answers.isEmpty())
        qunsetenv(kAnswerVariable);
    else
        qputenv(kAnswerVariable, answers.join(u',').toUtf8());
    return result;
}

} // namespace

void ObserveShownDialog(QWidget& dialog, const QString& caption, const QString& title, const QString& text,
                        const TDialogButtonFinder& buttonFor) {
    AppendToLog(caption, title, text);
    int answer = TakeAutoAnswer();
    if (answer == 0) return;
    QPointer<QWidget> guard(&dialog);
    // The click waits until exec has started the dialog's event loop. The timer is tied to the
    // dialog and the guard is checked, so both drop the click once the dialog is gone. A result
    // with no matching button leaves the dialog to the user.
    QTimer::singleShot(500, &dialog, [guard, buttonFor, answer] {
        if (!guard) return;
        if (QAbstractButton* button = buttonFor(answer)) button->click();
    });
}
#else
void ObserveShownDialog(QWidget&, const QString&, const QString&, const QString&, const TDialogButtonFinder&) {}
#endif

} // namespace veldrin
