#include "net/Curl.h"

#include <mutex>
#include <stdexcept>

namespace tabulon {

void ensureCurlReady()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (const std::string problem = curlLibraryProblem(); !problem.empty())
            throw std::runtime_error(problem);
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("curl_global_init failed");
    });
}

std::string curlFailureText(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return "сервер не принимает соединение";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "адрес сервера не найден";
    case CURLE_OPERATION_TIMEDOUT:
        return "истекло время ожидания";
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return "соединение разорвано";
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "протокол не поддерживается";
    case CURLE_URL_MALFORMAT:
        return "неверный адрес";
    case CURLE_TOO_MANY_REDIRECTS:
        return "слишком много перенаправлений";
    default:
        return curl_easy_strerror(code);
    }
}

}  // namespace tabulon
