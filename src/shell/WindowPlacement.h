// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's placement from and into the settings file.
#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>

class QWidget;

namespace veldrin {

struct TAppSettings;

// Room for the frame that the window manager draws around the window, title bar above: a window moved onto
// a screen (after the screens or their scale changed) brings its title bar along. The real frame is not
// known before the window is shown; this is ample for common window managers.
inline constexpr QMargins FrameAllowance(8, 48, 8, 8);

// Applies the stored placement (only when Form/Left exists; missing values and sizes below the window's
// minimum keep the window's own; state 2 maximises), brought onto the screens that exist now
// (FitOntoScreens, with FrameAllowance).
void ApplyWindowPlacement(QWidget& window, const TAppSettings& s);
// The window's current placement; a maximised window gives its normal bounds.
void CaptureWindowPlacement(const QWidget& window, TAppSettings& s);

// A window stored on a screen that has gone, or partly off the screens, comes back whole on one:
// a rectangle that lies inside one of `available` stays; otherwise it goes, together with the `frame`
// around it, to the screen it overlaps most, or, overlapping none, to `available[primary]` with its
// left edge 50 pixels from that screen's left. Framed, it shrinks to the screen's size where it is
// larger, then moves just far enough to fit: the title bar is on the screen.
QRect FitOntoScreens(const QRect& wanted, const QList<QRect>& available, qsizetype primary,
                     const QMargins& frame = {});

// Calls `save` once the window has rested for a second after it was moved, resized, maximised or
// restored, and after Schedule(): the settings are then on disk also when the program ends without
// closing its window (when the X server goes away, Qt's xcb plugin ends the process at once).
class TPlacementKeeper : public QObject {
public:
    TPlacementKeeper(QWidget& window, std::function<void()> save);
    void Schedule();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer FTimer;
    std::function<void()> FSave;
};

} // namespace veldrin
