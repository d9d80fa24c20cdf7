#pragma once
// The main window's placement from and into the settings file.
#include <QList>
#include <QRect>

class QWidget;

namespace veldrin {

struct TAppSettings;

// Applies the stored placement (only when Form/Left exists; missing values keep the window's own;
// state 2 maximises), brought onto the screens that exist now (FitOntoScreens).
void ApplyWindowPlacement(QWidget& window, const TAppSettings& s);
// The window's current placement; a maximised window gives its normal bounds.
void CaptureWindowPlacement(const QWidget& window, TAppSettings& s);

// A window stored on a screen that has gone, or partly off the screens, comes back whole on one:
// a rectangle that lies inside one of `available` stays; otherwise it goes to the screen it overlaps
// most, or, overlapping none, to `available[primary]` with its left edge 50 pixels from that screen's
// left. It shrinks to the screen's size where it is larger, then moves just far enough to fit.
QRect FitOntoScreens(const QRect& wanted, const QList<QRect>& available, qsizetype primary);

} // namespace veldrin
