// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/CurlFailure.h"

namespace veldrin {

// Maps a libcurl result to a reason only for failures where no HTTP answer came back; any code not
// listed, CURLE_OK included, yields nothing.
std::optional<std::string> NoAnswerReason(CURLcode rc) {
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST: return "Servername nicht auflösbar";
    case CURLE_COULDNT_RESOLVE_PROXY: return "Proxy-Name nicht auflösbar";
    case CURLE_COULDNT_CONNECT: return "keine Verbindung möglich";
    case CURLE_OPERATION_TIMEDOUT: return "Zeitüberschreitung";
    // Every certificate and TLS handshake result shares one reason text.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CRL_BADFILE: return "sichere Verbindung (TLS) gescheitert";
    // TLS engine setup, send and receive errors, HTTP/2, HTTP/3 and QUIC errors and proxy failures
    // all fall back to the generic kNoHttpAnswer text.
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_QUIC_CONNECT_ERROR:
    case CURLE_PROXY: return kNoHttpAnswer;
    default: return std::nullopt;
    }
}

} // namespace veldrin
