// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/DesktopOpener.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace veldrin {

// The desktop's opener runs on its own; its verdict arrives when it ends, and a refusal (no program for
// this kind of file or address) is reported then. Without an opener nothing can be opened at all.
bool OpenWithDesktop(const std::string& name, const std::function<void()>& refused) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        refused();
        return false;
    }
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, [process, refused](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (code != 0 || status != QProcess::NormalExit) refused();
    });
    process->start(opener, {QString::fromStdString(name)});
    if (process->waitForStarted()) return true;
    delete process;
    refused();
    return false;
}

} // namespace veldrin
