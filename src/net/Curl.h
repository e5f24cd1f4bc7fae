#pragma once
// What every libcurl client of the program shares: the library's one-time
// start, the easy handle's owner, the user agent, and why a transfer failed
// in the words the program's messages use.

#include "version/Version.h"

#include <curl/curl.h>

#include <memory>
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

// The words for a libcurl failure (no connection, no such host, time-out,
// dropped connection, bad address …); libcurl's own text for the rest.
std::string curlFailureText(CURLcode code);

}  // namespace tabulon
