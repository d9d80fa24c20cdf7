// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the front ends make of the files a run left out: the CSV list, the line of the closing message,
// the pipeline gate and the window's offer to open the list.
#include "base/UserInterface.h"
#include "project/LeftOutReason.h"

#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

// The window's list, beside error.log in the data folder.
inline constexpr const char* LeftOutReportFileName = "nicht-aufgenommen.csv";

// The CSV text (UTF-8, CR LF, header "file,url,reason,detail"; a field holding a comma, a quote, CR or LF is
// quoted, quotes doubled). `file` is the path below ALocalPath with '/'; bytes that are not UTF-8 become U+FFFD.
std::string LeftOutCsv(const std::vector<TLeftOutFile>& AFiles, const std::string& ALocalPath);
// One field of such a list: as it is, or quoted where it must be.
std::string CsvField(std::string_view AText);

// The closing message's line "Nicht aufgenommen: 2 leere Dateien, 1 doppelte URL", the counts in the order of
// the reasons; empty when nothing was left out.
std::string LeftOutSummary(const std::vector<TLeftOutFile>& AFiles);

// The closing message's line "Sprachversionen (hreflang): 1 Verweis ohne Rückverweis, 1 ungültiger Sprachcode"
// for the listed pages whose language versions are faulty; empty when there are none.
std::string HreflangSummary(const std::vector<TLeftOutFile>& AFiles);

// A whole number with German thousands separators: 10019 -> "10.019".
std::string GermanCount(size_t ACount);

// True when a pipeline should fail: the server did not answer 200 for a URL (missing, redirect), or a page was
// left out because it points elsewhere (canonical, redirect page).
bool FailsStrictGate(const std::vector<TLeftOutFile>& AFiles);

// The window after a finished run with files left out: writes the list as a private file into DataFolder() and
// asks whether to open it; on yes, hands it to the desktop. Returns the path written; raises Error when the file
// cannot be written.
std::string OfferLeftOutReport(TUserInterface& ui, const std::vector<TLeftOutFile>& AFiles,
                               const std::string& ALocalPath);

} // namespace veldrin
