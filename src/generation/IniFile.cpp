// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/IniFile.h"

#include "base/Files.h"
#include "base/SiteFolder.h"
#include "base/Text.h"

#include <SimpleIni.h>

namespace veldrin {

struct TIniFile::TData {
    CSimpleIniA Ini{true, false, false};
};

TIniFile::TIniFile(const std::string& AFileName) : FData(std::make_unique<TData>()) {
    Load([&AFileName] { return ReadFileBytes(AFileName); });
}

TIniFile::TIniFile(const std::string& AFileName, const TSiteFolder& ASite) : FData(std::make_unique<TData>()) {
    Load([&] {
        struct stat st {};
        const TFileHandle fd =
            RegularInput(TFileHandle(ASite.OpenFullPath(AFileName, kInputOpenFlags)), AFileName, &st);
        return ReadOpenFile(fd, st, AFileName);
    });
}

template <typename TReader> void TIniFile::Load(const TReader& AReadBytes) {
    try {
        std::string text = DecodeText(AReadBytes());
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
