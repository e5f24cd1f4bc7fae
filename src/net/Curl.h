#pragma once
// The program's one HTTP client, over libcurl: the library's one-time start,
// the handles' owners, the options every request gets (HTTP(S) only, also
// after a redirect, a redirect cap, time-outs, a size cap, the user agent),
// a cookie jar shared between transfers, and why a transfer failed in the
// words the program's messages and log use. The profile fetch, the version check and
// the program download all go through here.

#include "version/Version.h"

#include <curl/curl.h>

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace tabulon {

inline const std::string kUserAgent = std::string("Tabulon/") + kProgramVersion;

// curl_global_init, once per process, before the first handle. libcurl is
// loaded here, at the first need of it; when it cannot be, this throws with
// the reason.
void ensureCurlReady();

// Why libcurl could not be loaded; empty when it was (or is linked).
std::string curlLibraryProblem();

struct EasyDeleter {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

// How long a transfer may take and how large it may be. 0 turns a limit off.
struct TransferLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    // The transfer ends when no byte has come for this long.
    long stallTimeoutMs = 0;
    std::size_t maxBodyBytes = 5 * 1024 * 1024;
};

// Redirects a request may follow before it fails.
inline constexpr long kMaxRedirects = 5;

// Sets on `easy` what every request of the program gets: no signals, the
// user agent, an error status as a failure, HTTP and HTTPS only (a redirect
// may move to another page but never hand the request to file://, ftp:// or
// anything else libcurl could speak), at most kMaxRedirects redirects, and
// `limits`.
void setSafeOptions(CURL* easy, const TransferLimits& limits);

// A cookie jar that every transfer given it reads and writes. The lock
// callbacks make it safe whichever thread libcurl touches it from.
class CookieShare {
public:
    CookieShare();
    ~CookieShare();
    CookieShare(const CookieShare&) = delete;
    CookieShare& operator=(const CookieShare&) = delete;

    // Turns the cookie engine of `easy` on (reading no file) over this jar.
    void attach(CURL* easy);

private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user);
    static void unlock(CURL*, curl_lock_data data, void* user);
    std::mutex& mutexFor(curl_lock_data data);

    CURLSH* handle_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
};

// Why a transfer failed, in Russian, with libcurl's code for whoever looks
// deeper: "истекло время ожидания (код curl 28)". A code without words of
// its own gets the general ones; libcurl's English never reaches the user.
std::string curlFailureText(CURLcode code);
// The same for a failure of the multi interface itself.
std::string curlMultiFailureText(CURLMcode code);

// What the program says when libcurl cannot give it a handle.
inline constexpr const char* kCurlStartFailure = "не удалось подготовить сетевой запрос";

}  // namespace tabulon
