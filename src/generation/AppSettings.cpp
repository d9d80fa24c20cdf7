// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/AppSettings.h"

#include "base/Error.h"
#include "base/Files.h"
#include "base/IniLines.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "base/UserFolders.h"
#include "generation/RobotsTxt.h"
#include "generation/UrlCheck.h"
#include "project/ValueText.h"

#include <filesystem>
#include <fmt/format.h>
#include <optional>

namespace fs = std::filesystem;

namespace veldrin {
namespace {

constexpr const char* kOptions = "Options";
constexpr const char* kForm = "Form";

// The file's text as UTF-8; nothing when there is no file. Raises when the file exists (or may
// exist) but cannot be read; InputRefusedError for a FIFO, a device or an oversized file, which are
// refused without waiting.
std::optional<std::string> CurrentText(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
    if (status.type() == fs::file_type::not_found) return std::nullopt;
    if (ec) throw Error(FileReadErrorText(path, ec.value()));
    std::string text = DecodeText(ReadFileBytes(fs::path(path)));
    // A second byte-order mark (U+FEFF right after the first) is no content: written back at the start of
    // a UTF-8 file it would be taken as the mark of the next reading, and the file would change each time.
    while (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

// The whole file in memory; a missing or unreadable file is a file without entries.
TIniText Load(const std::string& path, TRefusedSettings refused) {
    try {
        return TIniText(CurrentText(path).value_or(""));
    } catch (const InputRefusedError&) {
        if (refused == TRefusedSettings::Raise) throw;
    } catch (const Error&) {
        // Unreadable: the file is read as one without entries.
    }
    return TIniText("");
}

// A value that is not a decimal integer counts as missing.
std::optional<int> ReadInteger(const TIniText& ini, const char* section, const char* key) {
    const std::optional<std::string> value = ini.Get(section, key);
    return value ? TryStrToInt(*value) : std::nullopt;
}

bool ReadBool(const TIniText& ini, const char* section, const char* key) {
    return ReadInteger(ini, section, key).value_or(0) != 0;
}

std::string ReadString(const TIniText& ini, const char* section, const char* key) {
    return ini.Get(section, key).value_or("");
}

} // namespace

TSettingsFile::TSettingsFile(std::string path) : Path(std::move(path)) {}

TAppSettings TSettingsFile::Read(TRefusedSettings ARefused) const {
    CheckOwnSettingsFile(Path);   // entries that another account could have put there are not taken
    const TIniText ini = Load(Path, ARefused);
    TAppSettings s;
    s.AllowSpecial = ReadBool(ini, kOptions, "AllowSpecial");
    s.UrlCheckConnections = UrlCheckConnectionsOf(ReadInteger(ini, kOptions, "UrlCheckConnections"));
    s.InspectionThreads = std::max(0, ReadInteger(ini, kOptions, "InspectionThreads").value_or(0));
    s.RobotsAgent = RobotsAgentOf(ReadString(ini, kOptions, "RobotsAgent"));
    s.LastProject = ReadString(ini, kOptions, "LastProject");
    s.FileSearchText = ReadString(ini, kOptions, "FileSearchText");
    s.EnhancedOptions = ReadBool(ini, kOptions, "EnhancedOptions");
    s.HasLeft = ini.Get(kForm, "Left").has_value();
    s.Left = ReadInteger(ini, kForm, "Left");
    s.Top = ReadInteger(ini, kForm, "Top");
    s.Width = ReadInteger(ini, kForm, "Width");
    s.Height = ReadInteger(ini, kForm, "Height");
    s.WindowState = ReadInteger(ini, kForm, "WindowState").value_or(0);
    return s;
}

void TSettingsFile::Write(const TAppSettings& s) {
    // The current file is the base, so that hand-made entries (AllowSpecial, other sections, comments)
    // survive. A file that exists but cannot be read is left alone: writing only this program's keys
    // would throw the user's own entries away.
    std::optional<std::string> current;
    try {
        CheckOwnSettingsFile(Path);
        current = CurrentText(Path);
    } catch (const Error& e) {
        throw Error(fmt::format("Die Einstellungen werden nicht gespeichert, damit die Einträge der Datei \"{}\" "
                                "erhalten bleiben.\n{}",
                                Path, e.what()));
    }
    std::vector<TIniValue> values = {
        {kOptions, "LastProject", s.LastProject},
        {kOptions, "FileSearchText", s.FileSearchText},
        {kOptions, "EnhancedOptions", s.EnhancedOptions ? "1" : "0"},
    };
    const std::pair<const char*, const std::optional<int>&> bounds[] = {
        {"Left", s.Left}, {"Top", s.Top}, {"Width", s.Width}, {"Height", s.Height}};
    for (const auto& [key, value] : bounds)
        if (value) values.push_back({kForm, key, std::to_string(*value)});
    values.push_back({kForm, "WindowState", std::to_string(s.WindowState)});
    TIniText ini(current.value_or(""));
    for (const TIniValue& value : values) ini.Set(value);
    WritePrivateFileAtomic(fs::path(Path), ini.Text());
}

} // namespace veldrin
