// SPDX-License-Identifier: GPL-3.0-or-later
// Step 6 of the Start page: starting a run, its progress display, cancelling it and tidying up.
#include "base/Constants.h"
#include "base/Error.h"
#include "base/ErrorText.h"
#include "base/Files.h"
#include "generation/LeftOutReport.h"
#include "generation/RunPreparation.h"
#include "generation/SitemapRun.h"
#include "generation/memory/StateFile.h"
#include "project/SitemapProject.h"
#include "shell/TaskMessageDlg.h"
#include "shell/TaskbarProgress.h"
#include "ui/FormHelpers.h"
#include "ui/FormMain.h"
#include "ui/StartPage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

namespace veldrin {

namespace {

// About 30 display updates a second: smooth to the eye, and a run of many small files does not
// spend its time painting.
constexpr qint64 kProgressIntervalMs = 33;

} // namespace

void TFormMain::ActExecuteUpdate() {
    TStartPage& start = *TabShStart;
    std::error_code ec;
    const bool enabled = FProject &&
                         (start.CBCreateSitemapXML->isChecked() || start.CBCreateSitemapHTML->isChecked()) &&
                         !start.CoboxDomainURL->currentText().isEmpty() &&
                         !start.CoboxServerDefaultFilename->currentText().isEmpty() &&
                         !start.EditLocalPath->text().isEmpty() &&
                         std::filesystem::is_directory(PathOf(S(start.EditLocalPath->text())), ec);
    SetEnabledIfChanged(ActExecute, enabled);
}

void TFormMain::ActExecuteExecute() {
    if (FExecuting) return;   // one run at a time, also when re-entered from the progress handler
    if (!FProject) throw Error("Es ist kein Projekt geöffnet");
    if (FProjectModified)
        SaveProject(S(TabShStart->CoboxProject->currentText()));
    else
        WindowToProject();
    RunWithPreparation(*FProject, [this](const TSitemapTargets& targets) { RunSiteMaps(targets.Xml, targets.Html); });
}

void TFormMain::RunSiteMaps(const std::string& xmlFile, const std::string& htmlFile) {
    TStartPage& start = *TabShStart;
    start.BtnExecute->hide();
    start.BtnCancel->show();
    start.BtnCancel->setEnabled(true);
    start.BevelBottom->hide();
    start.LabelProgress->setEnabled(true);
    TaskbarProgressCreate(FTaskProgress);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FProject->SetInspectionThreads(FInspectionThreads);
    FProject->SetRobotsAgent(FRobotsAgent);
    FProgressClock.invalidate();
    FPendingPos = -1;
    FExecuting = true;

    std::string runError;
    try {
        // The actions too: their idle updates do not run while the run pumps events.
        ApplicationIdle();
        FProject->SetUrlCheckConnections(FUrlCheckConnections);
        FProject->SetStatePath(ProjectStatePath(ProjectFileName(S(start.CoboxProject->currentText()))));
        CreateSiteMaps(*FProject, xmlFile, htmlFile);
    } catch (const std::exception& error) {
        runError = UserErrorText(error);
    }

    FExecuting = false;
    start.BtnExecute->show();
    start.BtnCancel->hide();
    QApplication::restoreOverrideCursor();
    start.ProgressBar->hide();
    start.BevelBottom->show();
    ApplicationIdle();
    TaskbarProgressFree(FTaskProgress);
    start.LabelProgress->clear();
    std::string saveError;
    try {
        SaveProject(S(start.CoboxProject->currentText()));
    } catch (const std::exception& error) {
        saveError = UserErrorText(error);
    }
    if (!runError.empty()) ReportError(runError);
    if (!saveError.empty()) ReportError(saveError);
    if (runError.empty()) OfferLeftOutList();
    // A close asked for during the run takes effect now, from the main loop.
    if (FCloseAfterRun) {
        FCloseAfterRun = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// After a finished run that left files out: their list beside error.log, offered to the user.
void TFormMain::OfferLeftOutList() {
    if (FProject->LeftOutFiles().empty()) return;
    try {
        OfferLeftOutReport(FProject->UserInterface(), FProject->LeftOutFiles(), FProject->LocalPath());
    } catch (const std::exception& error) {
        ReportError(UserErrorText(error));
    }
}

void TFormMain::ProjectProgress(TSitemapProject& Sender, const std::string& AInfo, int APos, int AMax) {
    TStartPage& start = *TabShStart;
    // Inside the file loop of a run, reports come per file; the user sees at most one update per
    // interval. A new maximum and the last file are shown at once, and so is every report
    // outside the loop (a new phase's text).
    const bool inLoop = FExecuting && start.ProgressBar->maximum() > 0;
    if (inLoop && AMax < 0 && APos < start.ProgressBar->maximum() && FProgressClock.isValid() &&
        !FProgressClock.hasExpired(kProgressIntervalMs)) {
        if (APos >= 0) FPendingPos = APos;
        return;
    }
    if (APos < 0) APos = FPendingPos;
    FPendingPos = -1;
    FProgressClock.start();
    QString info = Q(AInfo);
    const int right = start.LabelProgress->mapTo(this, QPoint(0, 0)).x() +
                      start.LabelProgress->fontMetrics().horizontalAdvance(info);
    if (right > width() && !Sender.DomainURL().empty()) {
        const qsizetype at = info.indexOf(Q(Sender.DomainURL()), 0, Qt::CaseSensitive);
        if (at >= 0) info.replace(at, Q(Sender.DomainURL()).size(), QStringLiteral("/.."));
    }
    SetTextIfChanged(start.LabelProgress, info);
    // The maximum first, so that a position reported with it is inside the range.
    if (AMax >= 0 && start.ProgressBar->maximum() != AMax) start.ProgressBar->setRange(0, AMax);
    if (APos >= 0 && start.ProgressBar->value() != APos) start.ProgressBar->setValue(APos);
    if (AMax >= 0) SetVisibleIfChanged(start.ProgressBar, AMax > 0);
    if ((APos >= 0 || AMax >= 0) && FTaskProgress)
        TaskbarProgressSetValue(FTaskProgress.get(), std::max(start.ProgressBar->value(), 0),
                                start.ProgressBar->maximum());
    QCoreApplication::processEvents();
}

void TFormMain::SetProgressPaused(bool paused) {
    TStartPage& start = *TabShStart;
    FProgressPaused = paused;
    // The bar's paused look: the highlight of a warning instead of the normal one.
    QPalette colours = start.ProgressBar->palette();
    colours.setColor(QPalette::Highlight, paused ? QColor(218, 165, 32) : QApplication::palette().color(QPalette::Highlight));
    start.ProgressBar->setPalette(colours);
    start.ProgressBar->repaint();
}

void TFormMain::BtnCancelClick() {
    TaskbarProgressSetState(FTaskProgress.get(), TBPF_PAUSED);
    SetProgressPaused(true);
    try {
        if (FProject && ConfirmCancel()) FProject->SetCancelProgress(true);
    } catch (...) {
        SetProgressPaused(false);
        TaskbarProgressSetState(FTaskProgress.get(), TBPF_NORMAL);
        throw;
    }
    SetProgressPaused(false);
    TaskbarProgressSetState(FTaskProgress.get(), TBPF_NORMAL);
}

} // namespace veldrin
