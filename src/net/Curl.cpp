/*
 * Starts libcurl once, sets the options of each request, keeps a cookie jar that several handles
 * can share, and turns libcurl's codes into Russian messages. TransferSession::run calls
 * ensureCurlReady before it makes a handle, creates the jar if cookies are wanted, attaches it to
 * each handle and sets the options anew for each request. CookieShare gives libcurl its own
 * address, through which the static callbacks find the mutexes.
 */
#include "net/Curl.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>

namespace tabulon {

// call_once counts only a normal return, so after a throw the next call tries again. A failed load
// is not repeated, though: its outcome is kept, and the same problem is thrown each time.
void ensureCurlReady()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (const std::string problem = curlLibraryProblem(); !problem.empty())
            throw std::runtime_error(problem);
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error(std::string(kCurlStartFailure) + " (код curl " +
                                     std::to_string(static_cast<int>(CURLE_FAILED_INIT)) + ")");
    });
}

void setSafeOptions(CURL* easy, const TransferLimits& limits)
{
    // Without this libcurl may use signals for time-outs, and those act on the whole process, not
    // on one thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent.c_str());
    // A status of 400 or more ends the transfer with CURLE_HTTP_RETURNED_ERROR, which judge()
    // words with the status itself.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // The addresses come from the settings and the servers; whatever they
    // or a redirect say, only HTTP(S) is spoken.
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    // Headers before 7.85.0 (0x075500) have only this bit mask. The cast matters, as a long is
    // read from the variable arguments.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Every limit is set, an unused one to libcurl's own "none", so that a
    // handle carrying one request after another keeps nothing of the last.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(0L, limits.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(0L, limits.totalTimeoutMs));
    const bool stall = limits.stallTimeoutMs > 0;
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, stall ? 1L : 0L);
    // libcurl counts whole seconds here, so milliseconds round up: 1500 gives (1500 + 999) / 1000
    // = 2, and 1 gives 1.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stall ? std::max(1L, (limits.stallTimeoutMs + 999) / 1000) : 0L);
    // Refuses up front when Content-Length already says too much.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
}

CookieShare::CookieShare()
{
    handle_ = curl_share_init();
    if (!handle_)
        throw std::runtime_error(kCurlStartFailure);
    curl_share_setopt(handle_, CURLSHOPT_LOCKFUNC, &CookieShare::lock);
    curl_share_setopt(handle_, CURLSHOPT_UNLOCKFUNC, &CookieShare::unlock);
    // libcurl keeps this address for the callbacks, so the object must stay where it is; the
    // deleted copy operations see to that.
    curl_share_setopt(handle_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(handle_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

CookieShare::~CookieShare()
{
    // Handles attached to the jar must be gone by now, since libcurl does not free a share still
    // in use. The mutexes are members and so outlive this call, which may lock them.
    curl_share_cleanup(handle_);
}

void CookieShare::attach(CURL* easy)
{
    curl_easy_setopt(easy, CURLOPT_SHARE, handle_);
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // turns the cookie engine on, reads no file
}

// The kind of access is ignored: readers take the mutex exclusively too.
void CookieShare::lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
{
    static_cast<CookieShare*>(user)->mutexFor(data).lock();
}

void CookieShare::unlock(CURL*, curl_lock_data data, void* user)
{
    static_cast<CookieShare*>(user)->mutexFor(data).unlock();
}

// lock and unlock must reach the same mutex for the same `data`, so the choice depends on that
// number alone. A number past the array falls back to mutex 0.
std::mutex& CookieShare::mutexFor(curl_lock_data data)
{
    const auto i = static_cast<std::size_t>(data);
    return locks_[i < locks_.size() ? i : 0];
}

namespace {

const char* failureWords(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return "протокол не поддерживается";
    case CURLE_URL_MALFORMAT: return "неверный адрес";
    case CURLE_COULDNT_RESOLVE_PROXY: return "адрес прокси-сервера не найден";
    case CURLE_COULDNT_RESOLVE_HOST: return "адрес сервера не найден";
    case CURLE_COULDNT_CONNECT: return "сервер не принимает соединение";
    case CURLE_WEIRD_SERVER_REPLY: return "сервер ответил не по протоколу HTTP";
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3: return "ошибка протокола HTTP/2 или HTTP/3";
    case CURLE_HTTP_RETURNED_ERROR: return "сервер ответил кодом ошибки";
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return "соединение разорвано";
    case CURLE_WRITE_ERROR: return "ошибка записи ответа";
    case CURLE_OUT_OF_MEMORY: return "не хватило памяти";
    case CURLE_OPERATION_TIMEDOUT: return "истекло время ожидания";
    case CURLE_ABORTED_BY_CALLBACK: return "запрос прерван";
    case CURLE_TOO_MANY_REDIRECTS: return "слишком много перенаправлений";
    case CURLE_FILESIZE_EXCEEDED: return "ответ больше допустимого размера";
    case CURLE_BAD_CONTENT_ENCODING: return "ответ сжат неизвестным способом";
    case CURLE_PEER_FAILED_VERIFICATION: return "сертификат сервера не прошёл проверку";
    case CURLE_SSL_CONNECT_ERROR: return "не удалось установить защищённое соединение";
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT: return "ошибка защищённого соединения";
    case CURLE_PROXY: return "ошибка прокси-сервера";
    case CURLE_FAILED_INIT:
    case CURLE_NOT_BUILT_IN: return kCurlStartFailure;
    default: return "ошибка сетевого запроса";
    }
}

std::string withCode(const char* words, int code, const char* kind)
{
    return std::string(words) + " (код " + kind + " " + std::to_string(code) + ")";
}

}  // namespace

std::string curlFailureText(CURLcode code)
{
    return withCode(failureWords(code), static_cast<int>(code), "curl");
}

// The multi interface numbers its codes separately, so the text names it: 3 means out of memory
// here, but a malformed address among the CURLcode values.
std::string curlMultiFailureText(CURLMcode code)
{
    const char* words = code == CURLM_OUT_OF_MEMORY ? "не хватило памяти" : "внутренняя ошибка сетевой библиотеки";
    return withCode(words, static_cast<int>(code), "curl multi");
}

}  // namespace tabulon
