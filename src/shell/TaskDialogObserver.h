// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Observation hooks for end-to-end tests of the real program, compiled only with the build option
// VELDRIN_TEST_HOOKS and off unless their environment variables are set. They never change what a
// dialog shows or returns:
//   VELDRIN_DIALOG_LOG=<file>     every shown dialog appends "caption|title|text" (line breaks as \n)
//   VELDRIN_AUTO_ANSWER=<r>[,<r>] the shown dialog's button with result r is clicked shortly after it
//                                 appears, as a user would; the rest of the list is left in the
//                                 environment for later dialogs and programs started from here.
#include <QString>
#include <functional>

class QAbstractButton;
class QWidget;

namespace veldrin {

using TDialogButtonFinder = std::function<QAbstractButton*(int result)>;

void ObserveShownDialog(QWidget& dialog, const QString& caption, const QString& title, const QString& text,
                        const TDialogButtonFinder& buttonFor);

} // namespace veldrin
