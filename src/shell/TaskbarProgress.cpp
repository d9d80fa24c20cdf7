// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/TaskbarProgress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace veldrin {
namespace {

// The launcher-entry progress that KDE Plasma and the common docks show on the program's button.
constexpr const char* kObjectPath = "/org/veldrin/LauncherEntry";
constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
constexpr const char* kAppUri = "application://veldrin.desktop";

int gLiveIndicators = 0;

} // namespace

class TTaskbarProgress {
public:
    TTaskbarProgress() {
        ++gLiveIndicators;
        SetState(TBPF_NORMAL);
    }
    ~TTaskbarProgress() {
        --gLiveIndicators;
        SetState(TBPF_NOPROGRESS);
    }
    TTaskbarProgress(const TTaskbarProgress&) = delete;
    TTaskbarProgress& operator=(const TTaskbarProgress&) = delete;

    // The launcher entry knows no paused look: a paused run keeps its bar where it stands.
    void SetState(int state) {
        FVisible = state != TBPF_NOPROGRESS;
        Send();
    }

    void SetValue(qint64 completed, qint64 total) {
        double value = total > 0 ? std::clamp(double(completed) / double(total), 0.0, 1.0) : 0.0;
        // A run reports every file; the bus hears only visible steps (1/1000).
        if (FSent && std::abs(value - FValue) < 0.001 && !(value == 1.0 && FValue != 1.0)) return;
        FValue = value;
        Send();
    }

private:
    void Send() {
        QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kInterface, QStringLiteral("Update"));
        QVariantMap properties;
        properties.insert(QStringLiteral("progress"), FValue);
        properties.insert(QStringLiteral("progress-visible"), FVisible);
        signal << QString::fromLatin1(kAppUri) << properties;
        QDBusConnection::sessionBus().send(signal);   // a failed send only means no progress is seen
        FSent = true;
    }

    double FValue = 0.0;
    bool FVisible = false;
    bool FSent = false;
};

void TaskbarProgressCreate(std::unique_ptr<TTaskbarProgress>& List) {
    List.reset();
    if (gLiveIndicators != 0) return;
    try {
        if (!QDBusConnection::sessionBus().isConnected()) return;
        List = std::make_unique<TTaskbarProgress>();
    } catch (...) {
        List.reset();
    }
}

void TaskbarProgressSetState(TTaskbarProgress* List, int State) {
    if (List) List->SetState(State);
}

void TaskbarProgressSetValue(TTaskbarProgress* List, qint64 Completed, qint64 Total) {
    if (List) List->SetValue(Completed, Total);
}

void TaskbarProgressFree(std::unique_ptr<TTaskbarProgress>& List) {
    List.reset();   // the destructor hides the progress and counts the indicator out
}

} // namespace veldrin

void std::default_delete<veldrin::TTaskbarProgress>::operator()(veldrin::TTaskbarProgress* p) const {
    delete p;
}
