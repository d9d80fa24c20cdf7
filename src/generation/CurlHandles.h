// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Owning handles of libcurl.
#include <curl/curl.h>

#include <memory>

namespace veldrin {

// curl_global_init once per process; cleaned up after every handle is gone (statics end in reverse order).
inline void EnsureCurlGlobal() {
    struct TCurlGlobal {
        TCurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
        ~TCurlGlobal() { curl_global_cleanup(); }
    };
    static TCurlGlobal global;
}

// Each handle type has its own cleanup call, hence a deleter each.
struct TCurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct TCurlMultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct TCurlShareDeleter {
    void operator()(CURLSH* handle) const { curl_share_cleanup(handle); }
};
struct TCurlUrlDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using TCurlHandle = std::unique_ptr<CURL, TCurlDeleter>;
using TCurlMultiHandle = std::unique_ptr<CURLM, TCurlMultiDeleter>;
using TCurlShareHandle = std::unique_ptr<CURLSH, TCurlShareDeleter>;
using TCurlUrlHandle = std::unique_ptr<CURLU, TCurlUrlDeleter>;

} // namespace veldrin
