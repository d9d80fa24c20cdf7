// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/DesktopEntry.h"

#include "base/Files.h"
#include "shell/Resources.h"

#include <QFile>

#include <filesystem>

namespace fs = std::filesystem;

namespace veldrin {
namespace {

// The escapes every string value of a desktop entry takes.
std::string EscapeString(const std::string& value) {
    // Only backslash, newline, tab and carriage return are escaped; every other byte passes
    // through unchanged.
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// One Exec argument in double quotes; inside them '"', '`', '$' and '\' take a backslash, and
// '%' is doubled so that it is not read as a field code.
std::string QuoteArgument(const std::string& argument) {
    // Every argument is quoted, even one without special characters: "/usr/bin/v" becomes
    // "\"/usr/bin/v\"".
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        // '%' gets no backslash and is doubled instead, so "50%" becomes "50%%".
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string DesktopExecValue(const std::string& program, const std::vector<std::string>& arguments) {
    std::string exec = QuoteArgument(program);
    // Arguments are separated by single spaces; with no arguments only the quoted program remains.
    for (const auto& argument : arguments) (exec += ' ') += QuoteArgument(argument);
    // The string escapes apply on top of the quoting (a literal backslash becomes four).
    return EscapeString(exec);
}

std::string DesktopEntryText(const TDesktopEntry& entry) {
    // Name and Exec are always written, even when Name is empty; the optional keys appear only
    // when their value is non-empty.
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.0\n";
    text += "Name=" + EscapeString(entry.Name) + "\n";
    if (!entry.Comment.empty()) text += "Comment=" + EscapeString(entry.Comment) + "\n";
    text += "Exec=" + DesktopExecValue(entry.Program, entry.Arguments) + "\n";
    if (!entry.WorkingDir.empty()) text += "Path=" + EscapeString(entry.WorkingDir) + "\n";
    if (!entry.Icon.empty()) text += "Icon=" + EscapeString(entry.Icon) + "\n";
    text += "Terminal=false\n";
    return text;
}

void WriteDesktopEntry(const std::string& path, const TDesktopEntry& entry) {
    // The permissions come to 0755 (owner all; group and others read and execute). A failed change
    // is held in ec and not reported, which leaves a written but non-executable entry.
    WriteFileAtomic(fs::path(path), DesktopEntryText(entry));
    std::error_code ec;
    fs::permissions(fs::path(path),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::replace, ec);
}

std::string ProvideIconBeside(const std::string& program) {
    EnsureResources();
    // Beside the program: "/opt/v/bin/veldrin" gives "/opt/v/bin/veldrin.svg".
    fs::path icon = fs::path(program).parent_path() / "veldrin.svg";
    QFile resource(QStringLiteral(":/veldrin/veldrin.svg"));
    // Without the embedded icon no file is written, and the entry gets no Icon key.
    if (!resource.open(QIODevice::ReadOnly)) return {};
    const QByteArray svg = resource.readAll();
    try {
        std::error_code ec;
        // The icon is rewritten only when it is missing or its bytes differ from the embedded one.
        // A failure to read the existing file or to write a new one returns empty.
        if (!fs::exists(icon, ec) || ReadFileBytes(icon) != svg.toStdString())
            WriteFileAtomic(icon, svg.toStdString());
    } catch (const std::exception&) {
        return {};
    }
    // The path is returned whether the file was rewritten or left as it was.
    return icon.string();
}

} // namespace veldrin
