// Step 6 of the Start page: starting a run, its progress display, cancelling it and tidying up.
#include "base/Constants.h"
#include "base/Error.h"
#include "base/ErrorText.h"
#include "generation/LeftOutReport.h"
#include "generation/RunPreparation.h"
#include "generation/SitemapRun.h"
#include "generation/memory/StateFile.h"
#include "project/SitemapProject.h"
#include "shell/TaskMessageDlg.h"
#include "shell/TaskbarProgress.h"
#include "ui/FormHelpers.h"
#include "ui/FormMain.h"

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
    std::error_code ec;
    const bool enabled = FProject && (CBCreateSitemapXML->isChecked() || CBCreateSitemapHTML->isChecked()) &&
                         !CoboxDomainURL->currentText().isEmpty() &&
                         !CoboxServerDefaultFilename->currentText().isEmpty() &&
                         !EditLocalPath->text().isEmpty() &&
                         std::filesystem::is_directory(S(EditLocalPath->text()), ec);
    SetEnabledIfChanged(ActExecute, enabled);
}

void TFormMain::ActExecuteExecute() {
    if (FExecuting) return;   // one run at a time, also when re-entered from the progress handler
    if (!FProject) throw Error("Es ist kein Projekt geöffnet");
    if (FProjectModified)
        SaveProject(S(CoboxProject->currentText()));
    else
        WindowToProject();
    RunWithPreparation(*FProject, [this](const TSitemapTargets& targets) { RunSiteMaps(targets.Xml, targets.Html); });
}

void TFormMain::RunSiteMaps(const std::string& xmlFile, const std::string& htmlFile) {
    BtnExecute->hide();
    BtnCancel->show();
    BtnCancel->setEnabled(true);
    BevelBottom->hide();
    LabelProgress->setEnabled(true);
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
        FProject->SetStatePath(ProjectStatePath(ProjectFileName(S(CoboxProject->currentText()))));
        CreateSiteMaps(*FProject, xmlFile, htmlFile);
    } catch (const std::exception& error) {
        runError = UserErrorText(error);
    }

    FExecuting = false;
    BtnExecute->show();
    BtnCancel->hide();
    QApplication::restoreOverrideCursor();
    ProgressBar->hide();
    BevelBottom->show();
    ApplicationIdle();
    TaskbarProgressFree(FTaskProgress);
    LabelProgress->clear();
    std::string saveError;
    try {
        SaveProject(S(CoboxProject->currentText()));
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
    // Inside the file loop of a run, reports come per file; the user sees at most one update per
    // interval. A new maximum and the last file are shown at once, and so is every report
    // outside the loop (a new phase's text).
    const bool inLoop = FExecuting && ProgressBar->maximum() > 0;
    if (inLoop && AMax < 0 && APos < ProgressBar->maximum() && FProgressClock.isValid() &&
        !FProgressClock.hasExpired(kProgressIntervalMs)) {
        if (APos >= 0) FPendingPos = APos;
        return;
    }
    if (APos < 0) APos = FPendingPos;
    FPendingPos = -1;
    FProgressClock.start();
    QString info = Q(AInfo);
    const int right = LabelProgress->mapTo(this, QPoint(0, 0)).x() + LabelProgress->fontMetrics().horizontalAdvance(info);
    if (right > width() && !Sender.DomainURL().empty()) {
        const qsizetype at = info.indexOf(Q(Sender.DomainURL()), 0, Qt::CaseSensitive);
        if (at >= 0) info.replace(at, Q(Sender.DomainURL()).size(), QStringLiteral("/.."));
    }
    SetTextIfChanged(LabelProgress, info);
    // The maximum first, so that a position reported with it is inside the range.
    if (AMax >= 0 && ProgressBar->maximum() != AMax) ProgressBar->setRange(0, AMax);
    if (APos >= 0 && ProgressBar->value() != APos) ProgressBar->setValue(APos);
    if (AMax >= 0) SetVisibleIfChanged(ProgressBar, AMax > 0);
    if ((APos >= 0 || AMax >= 0) && FTaskProgress)
        TaskbarProgressSetValue(FTaskProgress.get(), std::max(ProgressBar->value(), 0), ProgressBar->maximum());
    QCoreApplication::processEvents();
}

void TFormMain::SetProgressPaused(bool paused) {
    FProgressPaused = paused;
    // The bar's paused look: the highlight of a warning instead of the normal one.
    QPalette colours = ProgressBar->palette();
    colours.setColor(QPalette::Highlight, paused ? QColor(218, 165, 32) : QApplication::palette().color(QPalette::Highlight));
    ProgressBar->setPalette(colours);
    ProgressBar->repaint();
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
