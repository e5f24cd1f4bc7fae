// libcurl is loaded when the program first talks to a server, not when it
// starts: with the libraries it brings along (TLS, HTTP/2, Kerberos, LDAP,
// SSH …) loading it is most of what a start costs, and most runs never fetch
// a page. The library functions the program calls are defined here under
// their own names and pass each call on to the loaded library, so the
// callers use libcurl as usual.

// The definitions below must not meet the header's type-checking macros.
#define CURL_DISABLE_TYPECHECK

#include "net/Curl.h"

#ifndef _WIN32

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <string>
#include <type_traits>

namespace tabulon {

namespace {

#ifdef __APPLE__
constexpr const char* kLibraryName = "libcurl.4.dylib";
#else
// The 4 is the shared library's interface number, so a build with an incompatible interface is not
// picked up.
constexpr const char* kLibraryName = "libcurl.so.4";
#endif

// The functions as loaded; all null when the library could not be.
struct Library {
    // Empty only when the library was opened and every function below was found; otherwise
    // ensureCurlReady() throws this text.
    std::string problem;
    // decltype takes each pointer's type from the header. A further function needs a member here,
    // a bind() line in the constructor and a definition under its own name below.
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_reset) easyReset = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_strerror) multiStrerror = nullptr;
    decltype(&curl_share_init) shareInit = nullptr;
    decltype(&curl_share_cleanup) shareCleanup = nullptr;
    decltype(&curl_share_setopt) shareSetopt = nullptr;

    Library()
    {
        // RTLD_NOW resolves everything at once, so an unmet dependency shows here and not in the
        // middle of a transfer. The handle is never closed, because the pointers must stay valid
        // as long as the process runs.
        void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            problem =
                std::string("Не удалось загрузить библиотеку ") + kLibraryName + (why ? std::string(": ") + why : "");
            return;
        }
        bool complete = true;
        // Casts the untyped address to the member's own type. `complete` lets only the first
        // missing name into `problem`; the names after it are still looked up.
        const auto bind = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            if (!function && complete) {
                complete = false;
                problem = std::string("В библиотеке ") + kLibraryName + " нет функции " + name;
            }
        };
        bind(globalInit, "curl_global_init");
        bind(easyInit, "curl_easy_init");
        bind(easyCleanup, "curl_easy_cleanup");
        bind(easyReset, "curl_easy_reset");
        bind(easySetopt, "curl_easy_setopt");
        bind(easyGetinfo, "curl_easy_getinfo");
        bind(easyStrerror, "curl_easy_strerror");
        bind(multiInit, "curl_multi_init");
        bind(multiCleanup, "curl_multi_cleanup");
        bind(multiAddHandle, "curl_multi_add_handle");
        bind(multiRemoveHandle, "curl_multi_remove_handle");
        bind(multiPerform, "curl_multi_perform");
        bind(multiPoll, "curl_multi_poll");
        bind(multiWakeup, "curl_multi_wakeup");
        bind(multiInfoRead, "curl_multi_info_read");
        bind(multiStrerror, "curl_multi_strerror");
        bind(shareInit, "curl_share_init");
        bind(shareCleanup, "curl_share_cleanup");
        bind(shareSetopt, "curl_share_setopt");
        // The other pointers keep what was found, so callers must get through ensureCurlReady()
        // before they use a handle.
        if (!complete)
            globalInit = nullptr;  // nothing is started, so nothing else is called
    }
};

// The first call loads the library, and other threads wait until the static is built. A failed
// load is kept as well, so the process makes no second attempt.
const Library& library()
{
    static const Library loaded;
    return loaded;
}

const char* const kNotLoaded = "библиотека libcurl не загружена";

// A libcurl function through the loaded library, or `otherwise` while it
// could not be loaded.
template <auto Function, typename Result, typename... Args>
Result callLoaded(Result otherwise, Args... args)
{
    // `Function` points to a member of Library: with &Library::multiPerform this reads
    // multiPerform and calls it with `multi` and `running`. Result is deduced from `otherwise`
    // alone, so that argument must have the function's return type.
    const auto function = library().*Function;
    return function ? function(args...) : otherwise;
}

}  // namespace

std::string curlLibraryProblem()
{
    return library().problem;
}

}  // namespace tabulon

using tabulon::callLoaded;
using tabulon::kNotLoaded;
using tabulon::Library;
using tabulon::library;

// The option's number says which type its value has; the value is passed on
// as that type.
extern "C" CURLcode(curl_easy_setopt)(CURL* curl, CURLoption option, ...)
{
    // Variable arguments cannot be passed on as they came: the value has to be read with its exact
    // type first. That is why callers write 1L and not 1 for a long option.
    va_list ap;
    va_start(ap, option);
    CURLcode result = CURLE_FAILED_INIT;
    if (const auto set = library().easySetopt) {
        // The ranges start at 0, 10000, 20000, 30000 and 40000 and are tested upwards, each test
        // relying on the ones before. CURLOPT_TIMEOUT_MS (155) is read as a long, CURLOPT_URL
        // (10002) as an object pointer, CURLOPT_WRITEFUNCTION (20011) as a function and
        // CURLOPT_MAXFILESIZE_LARGE (30117) as a curl_off_t.
        if (option < CURLOPTTYPE_OBJECTPOINT)
            result = set(curl, option, va_arg(ap, long));
        else if (option < CURLOPTTYPE_FUNCTIONPOINT)
            result = set(curl, option, va_arg(ap, void*));
        else if (option < CURLOPTTYPE_OFF_T)
            result = set(curl, option, va_arg(ap, void (*)()));
        else if (option < CURLOPTTYPE_BLOB)
            result = set(curl, option, va_arg(ap, curl_off_t));
        else
            result = set(curl, option, va_arg(ap, void*));
    }
    va_end(ap);
    return result;
}

// Every piece of information is asked for with a pointer to where it goes.
extern "C" CURLcode(curl_easy_getinfo)(CURL* curl, CURLINFO info, ...)
{
    va_list ap;
    va_start(ap, info);
    // One void* serves long*, char** and curl_off_t* alike, since only the address travels on.
    // Without the library the target keeps the caller's starting value.
    void* to = va_arg(ap, void*);
    va_end(ap);
    const auto get = library().easyGetinfo;
    return get ? get(curl, info, to) : CURLE_FAILED_INIT;
}

extern "C" CURLSHcode(curl_share_setopt)(CURLSH* share, CURLSHoption option, ...)
{
    va_list ap;
    va_start(ap, option);
    CURLSHcode result = CURLSHE_NOT_BUILT_IN;
    if (const auto set = library().shareSetopt) {
        // Share options do not show their value's type in their number, so they are told apart by
        // name. CURL_LOCK_DATA_COOKIE arrives as an int, while the pointer for CURLSHOPT_USERDATA
        // takes the default branch.
        switch (option) {
        case CURLSHOPT_SHARE:
        case CURLSHOPT_UNSHARE: result = set(share, option, va_arg(ap, int)); break;
        case CURLSHOPT_LOCKFUNC:
        case CURLSHOPT_UNLOCKFUNC: result = set(share, option, va_arg(ap, void (*)())); break;
        default: result = set(share, option, va_arg(ap, void*)); break;
        }
    }
    va_end(ap);
    return result;
}

extern "C" CURLcode curl_global_init(long flags)
{
    return callLoaded<&Library::globalInit>(CURLE_FAILED_INIT, flags);
}

extern "C" CURL* curl_easy_init(void)
{
    // A bare nullptr would make Result std::nullptr_t, to which the returned CURL* does not
    // convert.
    return callLoaded<&Library::easyInit>(static_cast<CURL*>(nullptr));
}

extern "C" void curl_easy_cleanup(CURL* curl)
{
    // callLoaded needs a value to fall back on, so the void functions test the pointer themselves.
    if (const auto cleanup = library().easyCleanup)
        cleanup(curl);
}

extern "C" void curl_easy_reset(CURL* curl)
{
    if (const auto reset = library().easyReset)
        reset(curl);
}

extern "C" const char* curl_easy_strerror(CURLcode code)
{
    return callLoaded<&Library::easyStrerror>(kNotLoaded, code);
}

extern "C" CURLM* curl_multi_init(void)
{
    return callLoaded<&Library::multiInit>(static_cast<CURLM*>(nullptr));
}

extern "C" CURLMcode curl_multi_cleanup(CURLM* multi)
{
    return callLoaded<&Library::multiCleanup>(CURLM_BAD_HANDLE, multi);
}

extern "C" CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl)
{
    return callLoaded<&Library::multiAddHandle>(CURLM_BAD_HANDLE, multi, curl);
}

extern "C" CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl)
{
    return callLoaded<&Library::multiRemoveHandle>(CURLM_BAD_HANDLE, multi, curl);
}

extern "C" CURLMcode curl_multi_perform(CURLM* multi, int* running)
{
    // Without the library `running` is left unwritten, so the code must be checked before the
    // count is used.
    return callLoaded<&Library::multiPerform>(CURLM_BAD_HANDLE, multi, running);
}

extern "C" CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd* extra, unsigned int extraCount, int timeoutMs,
                                     int* ready)
{
    return callLoaded<&Library::multiPoll>(CURLM_BAD_HANDLE, multi, extra, extraCount, timeoutMs, ready);
}

extern "C" CURLMcode curl_multi_wakeup(CURLM* multi)
{
    // TransferSession::cancel() calls this from another thread while run() waits in
    // curl_multi_poll, holding the mutex that keeps `multi` alive meanwhile.
    return callLoaded<&Library::multiWakeup>(CURLM_BAD_HANDLE, multi);
}

extern "C" CURLMsg* curl_multi_info_read(CURLM* multi, int* queued)
{
    // Null also stands for an empty queue, so a loop that reads until null simply ends.
    return callLoaded<&Library::multiInfoRead>(static_cast<CURLMsg*>(nullptr), multi, queued);
}

extern "C" const char* curl_multi_strerror(CURLMcode code)
{
    return callLoaded<&Library::multiStrerror>(kNotLoaded, code);
}

extern "C" CURLSH* curl_share_init(void)
{
    return callLoaded<&Library::shareInit>(static_cast<CURLSH*>(nullptr));
}

extern "C" CURLSHcode curl_share_cleanup(CURLSH* share)
{
    return callLoaded<&Library::shareCleanup>(CURLSHE_INVALID, share);
}

#else

namespace tabulon {

std::string curlLibraryProblem()
{
    // libcurl is linked here, so ensureCurlReady() goes straight on to curl_global_init.
    return std::string();
}

}  // namespace tabulon

#endif
