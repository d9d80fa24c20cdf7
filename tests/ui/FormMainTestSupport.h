// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the main-window tests: a temporary program folder with a site, project files,
// the dialog hooks, and a driver for modal dialogs that the tests fill in as a user would.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <clocale>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "base/ProgramFolder.h"
#include "project/SitemapProject.h"
#include "shell/ApiTools.h"
#include "generation/AppSettings.h"
#include "shell/TaskMessageDlg.h"
#include "support/ShellTestHooks.h"
#include "ui/AttributesPage.h"
#include "ui/FilterPage.h"
#include "ui/FormMain.h"
#include "ui/InfoPage.h"
#include "ui/NotesPage.h"
#include "ui/OptionsPage.h"
#include "ui/StartPage.h"
#include "ui/UiDialogs.h"

namespace veldrin::test {

inline void ResetHooks() {
    ResetShellHooks();
    UiDialogTestHook::Reset();
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program folder with a project file or two and a site folder beside it.
class TProgramFolder {
public:
    TProgramFolder() {
        SetProgramFolder(Folder());
        QDir(FDir.path()).mkpath(QStringLiteral("site"));
    }
    std::string Folder() const { return FDir.path().toStdString() + "/"; }
    std::string Site() const { return Folder() + "site/"; }
    std::string Write(const std::string& relative, const std::string& bytes) const {
        const std::string path = Folder() + relative;
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A project file made by the core itself; `fill` adjusts the defaults.
    std::string WriteProject(const std::string& name,
                             const std::function<void(TSitemapProject&)>& fill = {}) const {
        TSitemapProject project;
        project.ResetToDefault();
        project.SetName(name);
        project.SetLocalPath(Site());
        project.SetDomainURL("https://www.beispiel.example/");
        project.SetServerDefaultFilename("index.html");
        if (fill) fill(project);
        const std::string file = Folder() + name + ".prj.xml";
        project.SaveToFile(file);
        return file;
    }

private:
    QTemporaryDir FDir;
};

// Runs the queued handlers on the modal dialogs as they open; a modal dialog nobody expected is
// rejected after a while and counted, so a test can never hang on one.
class TModalDriver : public QObject {
public:
    TModalDriver() {
        FTimer.setInterval(20);
        connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
        FTimer.start();
    }
    void Expect(std::function<void(QWidget*)> handler) { FHandlers.push_back(std::move(handler)); }
    int Unexpected() const { return FUnexpected; }
    bool AllUsed() const { return FHandlers.empty(); }

private:
    void Tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == FLast) {
            FWaited = modal ? FWaited + 1 : 0;
            if (modal && FWaited > 150) {   // about three seconds
                ++FUnexpected;
                modal->close();
                FWaited = 0;
            }
            if (!modal) FLast = nullptr;
            return;
        }
        if (FHandlers.empty()) {
            FLast = modal;
            FWaited = 0;
            return;
        }
        FLast = modal;
        auto handler = std::move(FHandlers.front());
        FHandlers.pop_front();
        handler(modal);
        FLast = nullptr;
    }
    QTimer FTimer;
    std::deque<std::function<void(QWidget*)>> FHandlers;
    QWidget* FLast = nullptr;
    int FWaited = 0;
    int FUnexpected = 0;
};

inline std::unique_ptr<TFormMain> NewForm() {
    auto form = std::make_unique<TFormMain>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) qWarning("window not exposed");
    return form;
}

// The texts of the task dialogs and message boxes asked since the last reset.
inline QStringList AskedTexts() {
    QStringList texts;
    for (const auto& asked : TaskDialogTestHook::Asked()) texts << QString::fromStdString(asked.Message.Text);
    return texts;
}

} // namespace veldrin::test

// German locale and the offscreen platform, also when a test program is started by hand.
#define VELDRIN_UI_TEST_MAIN(TestClass)                                                  \
    int main(int argc, char** argv) {                                                    \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
        qputenv("LC_ALL", "de_DE.UTF-8");                                                \
        QApplication app(argc, argv);                                                    \
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));                 \
        TestClass test;                                                                  \
        return QTest::qExec(&test, argc, argv);                                          \
    }
