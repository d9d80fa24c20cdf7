#include "generation/MissingUrlReport.h"

#include "base/Constants.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"

namespace veldrin {

namespace {
constexpr const char* kMissingUrlWarning = "Ungültige URL(s), die Liste wird jetzt geöffnet";
} // namespace

std::string MissingUrlLog(const std::vector<std::string>& AMissing) {
    std::vector<std::string> lines = {
        "Nicht vorhandene URL",
        "Diese Dateien wurden nicht in die sitemaps aufgenommen.",
        "Sie können die Dateien auf den Server laden und den Vorgang wiederholen.",
        std::string(50, '-'),
    };
    lines.insert(lines.end(), AMissing.begin(), AMissing.end());
    return JoinLinesCrlf(lines);
}

std::string ReportMissingUrls(TUserInterface& ui, const std::vector<std::string>& AMissing) {
    const std::string log = MissingUrlLog(AMissing);
    ui.ShowMessage(kMissingUrlWarning, TMsgDlgType::mtWarning);
    const std::string path = DataFolder() + ErrorLogFileName;
    WriteFileAtomic(path, log);
    // With its error report on, the desktop call shows its own failure; the run goes on to its closing message.
    ui.ExecuteFile("open", path, "", SW_SHOW, true);
    return path;
}

} // namespace veldrin
