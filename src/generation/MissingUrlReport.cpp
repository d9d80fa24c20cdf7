#include "generation/MissingUrlReport.h"

#include "base/Error.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"

#include <fmt/format.h>

namespace veldrin {

namespace {
constexpr const char* kMissingUrlWarning = "Ungültige URL(s), die Liste wird jetzt geöffnet";
constexpr int kShowNormal = 5;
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
    const std::string path = ProgramFolder() + "error.log";
    WriteFileAtomic(path, log);
    if (!ui.ExecuteFile("open", path, "", kShowNormal, true))
        throw Error(fmt::format("Die Datei \"{}\" konnte nicht geöffnet werden.", path));
    return path;
}

} // namespace veldrin
