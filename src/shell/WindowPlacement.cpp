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

// Left, Top, Width and Height hold the window's normal bounds without the frame that the window manager adds:
// they are read back as they were written, so that a window closed maximised keeps its normal place over any
// number of starts. (The frame is not known before the window is shown, and a maximised window's frame differs
// from its normal one.)
void ApplyWindowPlacement(QWidget& window, const TAppSettings& s) {
    if (!s.HasLeft) return;   // the desktop places the window, at its design size
    const QRect current = window.geometry();
    QRect wanted(s.Left.value_or(current.x()), s.Top.value_or(current.y()), s.Width.value_or(current.width()),
                 s.Height.value_or(current.height()));
    QList<QRect> available;
    qsizetype primary = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == QGuiApplication::primaryScreen()) primary = available.size();
        available << screen->availableGeometry();
    }
    window.setGeometry(FitOntoScreens(wanted, available, primary));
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

} // namespace veldrin
