#include "generation/IniFile.h"

#include "base/Files.h"
#include "base/Text.h"

#include <SimpleIni.h>

namespace veldrin {

struct TIniFile::TData {
    CSimpleIniA Ini{true, false, false};
};

TIniFile::TIniFile(const std::string& AFileName) : FData(std::make_unique<TData>()) {
    try {
        std::string text = DecodeText(ReadFileBytes(AFileName));
        FData->Ini.LoadData(text.data(), text.size());
    } catch (const InputRefusedError&) {
        throw;   // a FIFO, device or oversized file is an error of its own, named in the message
    } catch (const Error&) {
        // An unreadable data file yields empty values.
    }
}

TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(const std::string& ASection, const std::string& AKey) const {
    const char* value = FData->Ini.GetValue(ASection.c_str(), AKey.c_str(), "");
    return value ? value : "";
}

} // namespace veldrin
