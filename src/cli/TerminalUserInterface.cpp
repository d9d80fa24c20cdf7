// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalUserInterface.h"

#include "base/Text.h"
#include "cli/Console.h"

#include <array>
#include <regex>

namespace veldrin {
namespace {

// Ties a dialog button to its German caption, the key typed at the prompt and the result code it
// returns; Ask and TaskMessageDlg both walk kButtons in this order.
struct TButtonInfo {
    TMsgDlgBtn Kind;
    const char* Caption;
    char Key;
    int Result;
};

// In the dialog's fixed order.
constexpr std::array<TButtonInfo, 4> kButtons = {{
    {mbYes, "Ja", 'j', mrYes},
    {mbNo, "Nein", 'n', mrNo},
    {mbOK, "OK", 'o', mrOk},
    {mbCancel, "Abbrechen", 'a', mrCancel},
}};

// Warnings and errors get a German prefix on stderr; questions and notes start with no prefix.
const char* TypePrefix(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning: return "Warnung: ";
    case TMsgDlgType::mtError: return "Fehler: ";
    case TMsgDlgType::mtConfirmation:
    case TMsgDlgType::mtInformation: return "";
    }
    return "";
}

} // namespace

TTerminalUserInterface::TTerminalUserInterface(bool AAssumeYes, std::FILE* AIn, std::FILE* AOut, std::FILE* AErr,
                                               bool AQuiet)
    : FAssumeYes(AAssumeYes), FIn(AIn), FOut(AOut), FErr(AErr), FQuiet(AQuiet) {}

// The lazy (.*?) keeps two links on one line apart: "<a href="x">A</a> und <a href="y">B</a>"
// gives "A <x> und B <y>".
std::string TTerminalUserInterface::PlainText(const std::string& text) {
    static const std::regex link(R"re(<a\s+href\s*=\s*"([^"]*)"\s*>(.*?)</a>)re", std::regex::icase);
    std::string plain = std::regex_replace(text, link, "$2 <$1>");
    return ReplaceAll(plain, "\r\n", "\n");
}

// Questions are asked only without --yes and when both input and stderr are terminals, since the
// prompt is written to stderr.
bool TTerminalUserInterface::Interactive() const {
    return !FAssumeYes && IsTerminal(FIn) && IsTerminal(FErr);
}

void TTerminalUserInterface::ClearProgressLine() const {
    if (IsTerminal(FErr)) std::fprintf(FErr, "\r\x1b[K");
}

// In quiet mode a message that is not an error and cannot be asked is answered silently. Otherwise
// the text is shown, and an unasked answer is echoed as "-> Caption".
int TTerminalUserInterface::TaskMessageDlg(const TTaskMessage& message) {
    const bool ask = Interactive();
    if (FQuiet && !ask && message.DlgType != TMsgDlgType::mtError) return UnaskedAnswer(message);
    ClearProgressLine();
    std::fprintf(FErr, "%s", TypePrefix(message.DlgType));
    if (!message.Title.empty()) std::fprintf(FErr, "%s\n", PlainText(message.Title).c_str());
    std::fprintf(FErr, "%s\n", PlainText(message.Text).c_str());
    if (!message.ExpandedText.empty()) std::fprintf(FErr, "%s\n", PlainText(message.ExpandedText).c_str());
    if (ask) return Ask(message);
    const int answer = UnaskedAnswer(message);
    for (const auto& b : kButtons)
        if (b.Result == answer) std::fprintf(FErr, "-> %s\n", b.Caption);
    return answer;
}

int TTerminalUserInterface::UnaskedAnswer(const TTaskMessage& message) const {
    // --yes agrees where the question offers Ja; otherwise, and without it, the default button answers.
    if (FAssumeYes && (message.Buttons & mbYes)) return mrYes;
    return TSilentUserInterface::ResultOf(message.DefaultButton);
}

// Repeats the prompt until a key names an offered button. With Buttons mbYes|mbNo and default
// mbYes the prompt reads "[j] Ja (Eingabe) / [n] Nein? ".
int TTerminalUserInterface::Ask(const TTaskMessage& message) {
    for (;;) {
        std::string prompt;
        for (const auto& b : kButtons) {
            if (!(message.Buttons & b.Kind)) continue;
            if (!prompt.empty()) prompt += " / ";
            prompt += std::string("[") + b.Key + "] " + b.Caption;
            if (b.Kind == message.DefaultButton) prompt += " (Eingabe)";
        }
        std::fprintf(FErr, "%s? ", prompt.c_str());
        std::fflush(FErr);
        std::array<char, 64> line{};
        if (!std::fgets(line.data(), static_cast<int>(line.size()), FIn)) {
            // End of input: whoever closes the terminal does not agree to anything.
            return (message.Buttons & mbCancel) ? mrCancel : (message.Buttons & mbNo) ? mrNo : mrOk;
        }
        // Only the first character counts, lowered, so "Ja", "J" and "j" all give mrYes; an
        // unknown key asks again.
        char key = static_cast<char>(LowerAscii(std::string(1, line[0]))[0]);
        // A bare Enter picks the default button.
        if (key == '\n' || key == '\r') return TSilentUserInterface::ResultOf(message.DefaultButton);
        for (const auto& b : kButtons)
            if ((message.Buttons & b.Kind) && key == b.Key) return b.Result;
    }
}

// Information goes to stdout and is flushed at once; warnings and errors go to stderr with their
// prefix. Quiet mode drops everything but errors.
void TTerminalUserInterface::ShowMessage(const std::string& text, TMsgDlgType type) {
    if (FQuiet && type != TMsgDlgType::mtError) return;
    ClearProgressLine();
    if (type == TMsgDlgType::mtInformation) {
        std::fprintf(FOut, "%s\n", PlainText(text).c_str());
        std::fflush(FOut);
    } else {
        std::fprintf(FErr, "%s%s\n", TypePrefix(type), PlainText(text).c_str());
    }
}

// Nothing is opened on a terminal: the file's name is printed instead, and the call always reports
// success.
bool TTerminalUserInterface::ExecuteFile(const std::string&, const std::string& fileName, const std::string&, int,
                                         bool) {
    if (FQuiet) return true;
    ClearProgressLine();
    std::fprintf(FErr, "Liste der nicht gefundenen URLs: %s\n", fileName.c_str());
    return true;
}

} // namespace veldrin
