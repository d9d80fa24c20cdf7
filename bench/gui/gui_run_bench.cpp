// SPDX-License-Identifier: GPL-3.0-or-later
// A run through the main window against the same run without a window, in one process:
//   gui_run_bench SITEFOLDER [RUNS]
// A project over the site (new-project masks, sitemap.xml only) is written into a temporary program
// folder, where the window finds it.
// Runs alternate window / core; each is timed on its own. Prints one line per run and, last,
// "median window s, median core s, ratio". Needs QT_QPA_PLATFORM (offscreen is fine).
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/ProgramFolder.h"
#include "base/UserInterface.h"
#include "generation/AppSettings.h"
#include "generation/SitemapRun.h"
#include "generation/memory/StateFile.h"
#include "project/SitemapProject.h"
#include "ui/FormMain.h"
#include "shell/TaskMessageDlg.h"

namespace {

namespace fs = std::filesystem;
using namespace veldrin;
using TClock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// A dialog that the run did not expect would wait for a user forever: it is reported and closed.
void CloseUnexpectedDialogs() {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            std::fprintf(stderr, "unerwarteter Dialog: %s\n", qPrintable(modal->windowTitle()));
            for (auto* label : modal->findChildren<QLabel*>()) std::fprintf(stderr, "  %s\n", qPrintable(label->text()));
            modal->close();
        }
    });
    timer->start(500);
}

double WindowRun(TFormMain& form) {
    TaskDialogTestHook::Reset();
    TaskDialogTestHook::PushAnswer(mrYes);  // "Überschreiben?"
    TaskDialogTestHook::PushAnswer(mrOk);   // the closing count
    const auto start = TClock::now();
    form.ActExecute->trigger();
    return Seconds(start);
}

double CoreRun(const std::string& projectFile) {
    TSilentUserInterface silent;
    TSitemapProject project;
    const auto start = TClock::now();
    project.LoadFromFile(projectFile);
    project.SetUserInterface(&silent);
    project.SetStatePath(ProjectStatePath(projectFile));  // the memory beside the project, as the window uses it
    CreateSiteMaps(project, project.LocalPath() + "sitemap.xml", project.LocalPath() + "sitemap.html");
    project.SaveToFile(projectFile);  // as the window does after its run
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // the numbers are read by a script
    if (argc < 2) {
        std::fprintf(stderr, "gui_run_bench SITEFOLDER [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir programFolder;
    SetProgramFolder(programFolder.path().toStdString() + "/");
    const std::string projectFile = DataFolder() + "Messung.prj.xml";
    {
        TSitemapProject project;
        project.ResetToDefault();
        project.SetName("Messung");
        project.SetLocalPath(fs::absolute(argv[1]).string() + "/");
        project.SetDomainURL("https://bench.example/");
        project.SetServerDefaultFilename("index.*");
        project.SetCreateXML(true);
        project.SetCreateHTML(false);
        project.SaveToFile(projectFile);
    }
    std::ofstream(SettingsFilePath(), std::ios::binary) << "[Options]\r\nLastProject=Messung\r\n";

    CloseUnexpectedDialogs();
    TFormMain form;
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    std::vector<double> window, core;
    CoreRun(projectFile);  // warm-up: page cache and first allocations
    for (int i = 0; i < runs; ++i) {
        window.push_back(WindowRun(form));
        core.push_back(CoreRun(projectFile));
        std::printf("run %d: window %.3f s, core %.3f s\n", i + 1, window.back(), core.back());
    }
    const double w = Median(window), c = Median(core);
    std::printf("%.3f %.3f %.3f\n", w, c, w / c);
    return 0;
}
