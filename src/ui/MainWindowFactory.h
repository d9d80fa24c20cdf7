#pragma once
#include <memory>
class QWidget;
namespace veldrin {
// Creates the program's main window (TFormMain). Called by the entry sequence after CheckInstallation.
std::unique_ptr<QWidget> CreateMainWindow();
}
