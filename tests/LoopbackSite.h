#pragma once
// A race website on 127.0.0.1 for tests and benchmarks: it serves the
// profile popup pages it is given and misbehaves on demand.

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tabulon::testing {

// How a page is answered instead of the page itself.
enum class Fault {
    None,
    Status500,
    Drop,            // headers and part of the body, then the connection closes
    HugeBody,        // kHugeBodyBytes announced in Content-Length
    HugeChunked,     // kHugeBodyBytes in chunks, no length announced
    NotUtf8,         // a Windows-1251 body
    RedirectToFile,  // 302 to a file:// address
};

// One request as the site saw it.
struct SeenRequest {
    std::string rawQuery;  // the query as it came over the wire
    bool hasUserId = false;
    std::string userId;  // decoded
    std::string gameType;
    std::string userAgent;
    std::string cookie;  // the Cookie header, empty when none
};

class LoopbackSite {
public:
    static constexpr std::size_t kHugeBodyBytes = 50u * 1024 * 1024;
    static constexpr const char* kNotUtf8Body = "<div>\xCF\xF0\xEE\xF4\xE8\xEB\xFC</div>";

    // Listens on an ephemeral port, on its own thread, until destroyed.
    LoopbackSite();
    ~LoopbackSite();
    LoopbackSite(const LoopbackSite&) = delete;
    LoopbackSite& operator=(const LoopbackSite&) = delete;

    // "http://127.0.0.1:PORT"
    std::string baseAddress() const;

    void addPage(const std::string& id, const std::string& gameType, std::string body);

    // Delays before answering, for one page or for every page; a page's own
    // setting wins over the global one.
    void setLatency(int ms);
    void setLatency(const std::string& id, const std::string& gameType, int ms);
    void setFault(Fault fault);
    void setFault(const std::string& id, const std::string& gameType, Fault fault);

    // The first response of the site carries "Set-Cookie: <cookie>; Path=/".
    void setCookieOnFirstResponse(std::string cookie);

    std::size_t requestCount() const;
    std::optional<SeenRequest> lastRequest() const;
    std::vector<SeenRequest> requests() const;
    // The most requests the site was answering at one time.
    std::size_t maxConcurrent() const;

private:
    using Key = std::pair<std::string, std::string>;
    struct Behaviour {
        std::optional<int> latencyMs;
        std::optional<Fault> fault;
    };

    void serve(const httplib::Request& req, httplib::Response& res);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;

    mutable std::mutex mutex_;
    std::map<Key, std::string> pages_;
    std::map<Key, Behaviour> behaviours_;
    Behaviour everyPage_;
    std::string cookie_;
    bool cookieSent_ = false;
    std::vector<SeenRequest> seen_;
    std::size_t inFlight_ = 0;
    std::size_t maxInFlight_ = 0;
};

// A bare TCP listener on 127.0.0.1 for failures below HTTP: one that closes
// every connection at once without a byte, one that accepts and stays
// silent, or one that reads the request and closes in the middle of the
// answer's headers.
class RawListener {
public:
    enum class Mode { CloseAtOnce, NeverAnswer, CutHeaders };
    static constexpr const char* kCutHeaders = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";

    explicit RawListener(Mode mode);
    ~RawListener();
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;

    std::string baseAddress() const;
    std::size_t connectionCount() const { return connections_.load(); }

private:
    void run();
    void answerCut(int fd);

    Mode mode_;
    int listenFd_ = -1;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> connections_{0};
    std::vector<int> held_;  // only the listener's thread touches it
    std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on, for "server down".
int unusedLoopbackPort();

}  // namespace tabulon::testing
