/*
 * Reads and writes the program's INI settings file through SimpleIni, and turns window geometry
 * into those settings and back. Read loads the whole file into memory and fills a TAppSettings
 * from the sections Options and Form, where an absent or malformed number counts as missing. Write
 * loads the file again, replaces only the keys it owns and writes the whole text back atomically,
 * so other keys and sections survive. CaptureWindowPlacement produces the Form values that
 * ApplyWindowPlacement consumes.
 */
#include "shell/AppSettings.h"

#include "base/Error.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <SimpleIni.h>
#include <charconv>
#include <filesystem>

namespace fs = std::filesystem;

namespace veldrin {
namespace {

constexpr const char* kOptions = "Options";
constexpr const char* kForm = "Form";

// The whole file in memory; a missing or unreadable file is a file without entries.
void Load(CSimpleIniA& ini, const std::string& path) {
    std::error_code ec;
    // A path whose existence cannot be checked counts as absent, the same as a missing file.
    if (!fs::exists(fs::path(path), ec)) return;
    std::string text;
    try {
        // Only veldrin::Error from reading or decoding is caught and leaves the ini empty; any
        // other exception reaches the caller.
        text = DecodeText(ReadFileBytes(fs::path(path)));
    } catch (const Error&) {
        return;
    }
    ini.LoadData(text);
}

// A value that is not a decimal integer counts as missing.
std::optional<int> ReadInteger(const CSimpleIniA& ini, const char* section, const char* key) {
    const char* value = ini.GetValue(section, key, nullptr);
    if (!value) return std::nullopt;
    std::string_view text(value);
    // from_chars takes no leading '+', so it is stripped first: "+7" reads as 7, while "-7" is
    // left to from_chars.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int result = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
    // Rejects overflow, trailing text such as "7px" or "12 ", and an empty text, which includes a
    // lone "+".
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return result;
}

bool ReadBool(const CSimpleIniA& ini, const char* section, const char* key) {
    // Absent or non-numeric values are false; any nonzero integer, such as "2" or "-1", is true,
    // while the text "True" reads as false.
    return ReadInteger(ini, section, key).value_or(0) != 0;
}

std::string ReadString(const CSimpleIniA& ini, const char* section, const char* key) {
    // An absent key and an empty value both read as the empty string.
    return ini.GetValue(section, key, "");
}

void WriteInteger(CSimpleIniA& ini, const char* section, const char* key, int value) {
    // Plain decimal without a '+', so ReadInteger reads the value back unchanged.
    ini.SetValue(section, key, std::to_string(value).c_str());
}

} // namespace

TSettingsFile::TSettingsFile(std::string path) : Path(std::move(path)) {}

TAppSettings TSettingsFile::Read() const {
    CSimpleIniA ini;
    Load(ini, Path);
    TAppSettings s;
    s.AllowSpecial = ReadBool(ini, kOptions, "AllowSpecial");
    s.LastProject = ReadString(ini, kOptions, "LastProject");
    s.FileSearchText = ReadString(ini, kOptions, "FileSearchText");
    s.EnhancedOptions = ReadBool(ini, kOptions, "EnhancedOptions");
    // This tests only that the key exists, so "Left=abc" gives HasLeft true with Left empty, and
    // ApplyWindowPlacement then keeps the window's current x.
    s.HasLeft = ini.GetValue(kForm, "Left", nullptr) != nullptr;
    s.Left = ReadInteger(ini, kForm, "Left");
    s.Top = ReadInteger(ini, kForm, "Top");
    s.Width = ReadInteger(ini, kForm, "Width");
    s.Height = ReadInteger(ini, kForm, "Height");
    // An absent or invalid state reads as 0, the normal state.
    s.WindowState = ReadInteger(ini, kForm, "WindowState").value_or(0);
    return s;
}

void TSettingsFile::Write(const TAppSettings& s) {
    // Reloaded first, so that hand-made entries (AllowSpecial, other sections) survive.
    CSimpleIniA ini;
    ini.SetSpaces(false);   // "Key=Value", as other INI tools write it
    Load(ini, Path);
    ini.SetValue(kOptions, "LastProject", s.LastProject.c_str());
    ini.SetValue(kOptions, "FileSearchText", s.FileSearchText.c_str());
    WriteInteger(ini, kOptions, "EnhancedOptions", s.EnhancedOptions ? 1 : 0);
    // An unset value leaves any existing key in the file as it is; it is not removed.
    if (s.Left) WriteInteger(ini, kForm, "Left", *s.Left);
    if (s.Top) WriteInteger(ini, kForm, "Top", *s.Top);
    if (s.Width) WriteInteger(ini, kForm, "Width", *s.Width);
    if (s.Height) WriteInteger(ini, kForm, "Height", *s.Height);
    WriteInteger(ini, kForm, "WindowState", s.WindowState);
    std::string text;
    // A negative result means SimpleIni could not produce the text, and the file is left
    // untouched.
    if (ini.Save(text) < 0)
        throw Error("Datei \"" + Path + "\" kann nicht erstellt werden.");
    WriteFileAtomic(fs::path(Path), text);
}

void ApplyWindowPlacement(QWidget& window, const TAppSettings& s) {
    if (!s.HasLeft) return;   // the desktop places the window, at its design size
    QRect frame = window.frameGeometry();
    // Each missing value falls back to the current frame position or the current client size.
    int left = s.Left.value_or(frame.x());
    int top = s.Top.value_or(frame.y());
    int width = s.Width.value_or(window.width());
    int height = s.Height.value_or(window.height());
    // A left edge within 40 pixels of the primary screen's right border, or beyond it, moves to
    // 50. With a primary screen 1920 wide, Left=1900 becomes 50 and Left=1880 stays. Top is never
    // checked.
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary && left > primary->geometry().width() - 40)
        left = 50;
    // Width and height are client sizes and left/top are frame positions, matching what
    // CaptureWindowPlacement stores.
    window.resize(width, height);
    window.move(left, top);
    // Maximising comes after the normal geometry is set, so un-maximising restores the saved size.
    // State 1 (minimised) is never restored.
    if (s.WindowState == 2) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void CaptureWindowPlacement(const QWidget& window, TAppSettings& s) {
    Qt::WindowStates state = window.windowState();
    // geometry() is the client area without the frame; pos() is the frame's top-left corner.
    QRect client = window.geometry();
    QPoint framePos = window.pos();
    if ((state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) &&
        window.normalGeometry().isValid()) {
        // The normal bounds, so that un-maximising after the next start gives the user's size back.
        QPoint frameOffset = window.geometry().topLeft() - window.frameGeometry().topLeft();
        client = window.normalGeometry();
        framePos = client.topLeft() - frameOffset;
    }
    s.Left = framePos.x();
    s.Top = framePos.y();
    s.Width = client.width();
    s.Height = client.height();
    s.HasLeft = true;
    // Maximised wins when both flags are set; full screen on its own is stored as 0.
    s.WindowState = (state & Qt::WindowMaximized) ? 2 : (state & Qt::WindowMinimized) ? 1 : 0;
}

} // namespace veldrin
