/*
 * Builds the main window and hands ownership to the caller as a plain QWidget.
 */
#include "ui/MainWindowFactory.h"

#include "ui/FormMain.h"

namespace veldrin {

std::unique_ptr<QWidget> CreateMainWindow() { return std::make_unique<TFormMain>(); }

} // namespace veldrin
