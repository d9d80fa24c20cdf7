#include "shell/WindowPlacement.h"

#include "shell/AppSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace veldrin {
namespace {

constexpr int kLeftOnNewScreen = 50;

qint64 Area(const QRect& r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); }

} // namespace

QRect FitOntoScreens(const QRect& wanted, const QList<QRect>& available, qsizetype primary) {
    if (available.isEmpty() || primary < 0 || primary >= available.size()) return wanted;
    for (const QRect& screen : available)
        if (screen.contains(wanted)) return wanted;
    qsizetype best = -1;
    qint64 bestArea = 0;
    for (qsizetype i = 0; i < available.size(); ++i)
        if (qint64 area = Area(available[i].intersected(wanted)); area > bestArea) {
            best = i;
            bestArea = area;
        }
    QRect fitted = wanted;
    const QRect& screen = available[best >= 0 ? best : primary];
    if (best < 0) fitted.moveLeft(screen.left() + kLeftOnNewScreen);
    fitted.setWidth(std::min(fitted.width(), screen.width()));
    fitted.setHeight(std::min(fitted.height(), screen.height()));
    fitted.moveLeft(std::clamp(fitted.left(), screen.left(), screen.left() + screen.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), screen.top(), screen.top() + screen.height() - fitted.height()));
    return fitted;
}

void ApplyWindowPlacement(QWidget& window, const TAppSettings& s) {
    if (!s.HasLeft) return;   // the desktop places the window, at its design size
    const QRect frame = window.frameGeometry();
    QRect wanted(s.Left.value_or(frame.x()), s.Top.value_or(frame.y()), s.Width.value_or(window.width()),
                 s.Height.value_or(window.height()));
    QList<QRect> available;
    qsizetype primary = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == QGuiApplication::primaryScreen()) primary = available.size();
        available << screen->availableGeometry();
    }
    wanted = FitOntoScreens(wanted, available, primary);
    window.resize(wanted.size());
    window.move(wanted.topLeft());
    if (s.WindowState == 2) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void CaptureWindowPlacement(const QWidget& window, TAppSettings& s) {
    Qt::WindowStates state = window.windowState();
    QRect client = window.geometry();
    QPoint framePos = window.pos();
    if ((state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) &&
        window.normalGeometry().isValid()) {
        // The normal bounds, so that un-maximising after the next start gives the user's size back.
        QPoint frameOffset = window.geometry().topLeft() - window.frameGeometry().topLeft();
        client = window.normalGeometry();
        framePos = client.topLeft() - frameOffset;
    }
    s.Left = framePos.x();
    s.Top = framePos.y();
    s.Width = client.width();
    s.Height = client.height();
    s.HasLeft = true;
    s.WindowState = (state & Qt::WindowMaximized) ? 2 : (state & Qt::WindowMinimized) ? 1 : 0;
}

} // namespace veldrin
