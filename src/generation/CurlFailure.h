// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// German words for a transfer of libcurl that got no HTTP answer, shared by everything that talks to a server.
#include <curl/curl.h>

#include <optional>
#include <string>

namespace veldrin {

inline constexpr const char* kNoHttpAnswer = "keine HTTP-Antwort";

// Why a transfer got no HTTP answer, for the failures where the server gave none of its own; nothing for the others.
std::optional<std::string> NoAnswerReason(CURLcode rc);

} // namespace veldrin
