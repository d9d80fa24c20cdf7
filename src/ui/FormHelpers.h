// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small pieces the program's forms share: link labels, buttons that run actions, property
// setters that leave unchanged values alone, and the default error report.
#include <QString>
#include <exception>
#include <string>
#include <utility>

class QAction;
class QIcon;
class QLineEdit;
class QLabel;
class QPushButton;
class QWidget;

namespace veldrin {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }

// A label showing one link; clicks arrive through QLabel::linkActivated with the target.
QLabel* NewLinkLabel(const QString& text, const QString& target, QWidget* parent);
// Replaces the link label's text and target.
void SetLink(QLabel* label, const QString& text, const QString& target);
// The button triggers the action and follows its enabled state and caption.
void BindButtonToAction(QPushButton* button, QAction* action);
// A browse button inside the right end of the edit field; it shows a second, highlighted image
// while the pointer is on it or it is pressed.
QAction* AddBrowseButton(QLineEdit* edit, const QIcon& image, const QString& hint);

// The style's horizontal spacing between neighbouring controls. A row layout nested in a layout without
// one spacing of its own would otherwise place its buttons edge to edge.
int StyleSpacing(const QWidget* widget);

// Setting a visible property wakes the event loop again even when nothing changed; the idle
// handler therefore changes only what differs.
void SetEnabledIfChanged(QWidget* widget, bool enabled);
void SetVisibleIfChanged(QWidget* widget, bool visible);
void SetEnabledIfChanged(QAction* action, bool enabled);
void SetTextIfChanged(QLabel* label, const QString& text);

// Shows an error's text in the standard error box.
void ReportError(const std::exception& error);
void ReportError(const std::string& text);

// Runs a handler; an error ends it and is reported (the application's default error report).
template <typename F>
void Guarded(F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& error) {
        ReportError(error);
    }
}

} // namespace veldrin
