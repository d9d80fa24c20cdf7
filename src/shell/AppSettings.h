#pragma once
// The program's settings file beside the executable.
#include "base/ProgramFolder.h"

#include <optional>
#include <string>

class QWidget;

namespace veldrin {

struct TAppSettings {
    bool AllowSpecial = false;
    std::string LastProject;
    std::string FileSearchText;
    bool EnhancedOptions = false;
    bool HasLeft = false;                 // key Form/Left exists
    std::optional<int> Left, Top, Width, Height;
    int WindowState = 0;
};
class TSettingsFile {
public:
    explicit TSettingsFile(std::string path = SettingsFilePath());
    TAppSettings Read() const;            // missing file = no entries
    void Write(const TAppSettings& s);    // keeps other sections/keys; atomic; raises veldrin::Error on failure
private:
    std::string Path;
};
// Window placement rules (Left > primary screen width - 40 -> 50; state 2 maximised).
void ApplyWindowPlacement(QWidget& window, const TAppSettings& s);
void CaptureWindowPlacement(const QWidget& window, TAppSettings& s);

} // namespace veldrin
