// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/WindowPlacement.h"

#include "generation/AppSettings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace veldrin {
namespace {

constexpr int kLeftOnNewScreen = 50;
constexpr int kRestMs = 1000;   // a window being dragged moves many times a second
// Far beyond every screen, yet far from int's limits, so that a rectangle's edges never overflow.
constexpr int kFar = 1 << 24;

qint64 Area(const QRect& r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); }

// A hand-edited file may hold any number: a size below the window's minimum counts as missing, and
// a position is kept where a rectangle can still be computed.
QRect StoredBounds(const QWidget& window, const TAppSettings& s) {
    const QRect current = window.geometry();
    const QSize minimum = window.minimumSize().expandedTo(window.minimumSizeHint()).expandedTo(QSize(1, 1));
    auto size = [](std::optional<int> stored, int least, int own) {
        return stored && *stored >= least ? std::min(*stored, kFar) : own;
    };
    auto position = [](std::optional<int> stored, int own) { return std::clamp(stored.value_or(own), -kFar, kFar); };
    return QRect(position(s.Left, current.x()), position(s.Top, current.y()),
                 size(s.Width, minimum.width(), current.width()), size(s.Height, minimum.height(), current.height()));
}

} // namespace

QRect FitOntoScreens(const QRect& wanted, const QList<QRect>& available, qsizetype primary, const QMargins& frame) {
    if (available.isEmpty() || primary < 0 || primary >= available.size()) return wanted;
    for (const QRect& screen : available)
        if (screen.contains(wanted)) return wanted;
    QRect fitted = wanted.marginsAdded(frame);
    qsizetype best = -1;
    qint64 bestArea = 0;
    for (qsizetype i = 0; i < available.size(); ++i)
        if (qint64 area = Area(available[i].intersected(fitted)); area > bestArea) {
            best = i;
            bestArea = area;
        }
    const QRect& screen = available[best >= 0 ? best : primary];
    if (best < 0) fitted.moveLeft(screen.left() + kLeftOnNewScreen);
    fitted.setWidth(std::min(fitted.width(), screen.width()));
    fitted.setHeight(std::min(fitted.height(), screen.height()));
    fitted.moveLeft(std::clamp(fitted.left(), screen.left(), screen.left() + screen.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), screen.top(), screen.top() + screen.height() - fitted.height()));
    return fitted.marginsRemoved(frame);
}

// Left, Top, Width and Height hold the window's normal bounds without the frame that the window manager adds:
// they are read back as they were written, so that a window closed maximised keeps its normal place over any
// number of starts. (The frame is not known before the window is shown, and a maximised window's frame differs
// from its normal one.)
void ApplyWindowPlacement(QWidget& window, const TAppSettings& s) {
    if (!s.HasLeft) return;   // the desktop places the window, at its design size
    const QRect wanted = StoredBounds(window, s);
    QList<QRect> available;
    qsizetype primary = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == QGuiApplication::primaryScreen()) primary = available.size();
        available << screen->availableGeometry();
    }
    window.setGeometry(FitOntoScreens(wanted, available, primary, FrameAllowance));
    if (s.WindowState == 2) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void CaptureWindowPlacement(const QWidget& window, TAppSettings& s) {
    const Qt::WindowStates state = window.windowState();
    // The normal bounds also of a maximised window, so that un-maximising after the next start gives them back.
    QRect normal = window.normalGeometry();
    if (!normal.isValid()) normal = window.geometry();
    s.Left = normal.x();
    s.Top = normal.y();
    s.Width = normal.width();
    s.Height = normal.height();
    s.HasLeft = true;
    s.WindowState = (state & Qt::WindowMaximized) ? 2 : (state & Qt::WindowMinimized) ? 1 : 0;
}

TPlacementKeeper::TPlacementKeeper(QWidget& window, std::function<void()> save)
    : QObject(&window), FSave(std::move(save)) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(kRestMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { FSave(); });
    window.installEventFilter(this);
}

void TPlacementKeeper::Schedule() { FTimer.start(); }

bool TPlacementKeeper::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange) Schedule();
    return QObject::eventFilter(watched, event);
}

} // namespace veldrin
