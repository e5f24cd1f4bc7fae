#include "LoopbackSite.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string_view>

namespace tabulon::testing {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr const char* kHtml = "text/html; charset=utf-8";
// A type the server does not compress, so a huge body is huge on the wire
// too and costs no compression time.
constexpr const char* kBinary = "application/octet-stream";

// One chunk of filler, at most `length` bytes; false once the client has
// gone, which ends the response.
bool writeFiller(std::size_t offset, std::size_t length, httplib::DataSink& sink)
{
    static const std::string chunk(kChunk, 'x');
    (void)offset;
    const std::size_t n = std::min(length, chunk.size());
    return sink.write(chunk.data(), n);
}

}  // namespace

LoopbackSite::LoopbackSite() : server_(std::make_unique<httplib::Server>())
{
    // The benchmarks keep several requests in flight, each holding a server
    // thread while it sleeps out its latency.
    server_->new_task_queue = [] { return new httplib::ThreadPool(16); };
    // Short keep-alive so the destructor never waits long on idle
    // connections a client left open.
    server_->set_keep_alive_timeout(1);
    // Without it the chunked bodies crawl: each small chunk trailer waits on
    // the client's delayed acknowledgement.
    server_->set_tcp_nodelay(true);
    server_->Get("/ajax/profile-popup/",
                 [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("LoopbackSite: cannot bind to 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Connections that arrive early would simply wait in the backlog, but
    // stop() does nothing to a server that is not running yet, so a site
    // destroyed straight away would never let its thread go.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackSite::~LoopbackSite()
{
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

std::string LoopbackSite::baseAddress() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackSite::addPage(const std::string& id, const std::string& gameType, std::string body)
{
    std::lock_guard lock(mutex_);
    pages_[{id, gameType}] = std::move(body);
}

void LoopbackSite::setLatency(int ms)
{
    std::lock_guard lock(mutex_);
    everyPage_.latencyMs = ms;
}

void LoopbackSite::setLatency(const std::string& id, const std::string& gameType, int ms)
{
    std::lock_guard lock(mutex_);
    behaviours_[{id, gameType}].latencyMs = ms;
}

void LoopbackSite::setFault(Fault fault)
{
    std::lock_guard lock(mutex_);
    everyPage_.fault = fault;
}

void LoopbackSite::setFault(const std::string& id, const std::string& gameType, Fault fault)
{
    std::lock_guard lock(mutex_);
    behaviours_[{id, gameType}].fault = fault;
}

void LoopbackSite::setCookieOnFirstResponse(std::string cookie)
{
    std::lock_guard lock(mutex_);
    cookie_ = std::move(cookie);
    cookieSent_ = false;
}

std::size_t LoopbackSite::requestCount() const
{
    std::lock_guard lock(mutex_);
    return seen_.size();
}

std::optional<SeenRequest> LoopbackSite::lastRequest() const
{
    std::lock_guard lock(mutex_);
    if (seen_.empty())
        return std::nullopt;
    return seen_.back();
}

std::vector<SeenRequest> LoopbackSite::requests() const
{
    std::lock_guard lock(mutex_);
    return seen_;
}

std::size_t LoopbackSite::maxConcurrent() const
{
    std::lock_guard lock(mutex_);
    return maxInFlight_;
}

void LoopbackSite::serve(const httplib::Request& req, httplib::Response& res)
{
    SeenRequest seen;
    const std::size_t q = req.target.find('?');
    seen.rawQuery = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    seen.hasUserId = req.has_param("user_id");
    seen.userId = req.get_param_value("user_id");
    seen.gameType = req.get_param_value("gametype");
    seen.userAgent = req.get_header_value("User-Agent");
    seen.cookie = req.get_header_value("Cookie");
    const Key key{seen.userId, seen.gameType};

    int latencyMs = 0;
    Fault fault = Fault::None;
    std::optional<std::string> page;
    std::string setCookie;
    {
        std::lock_guard lock(mutex_);
        seen_.push_back(seen);
        maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
        const auto b = behaviours_.find(key);
        const Behaviour* own = b == behaviours_.end() ? nullptr : &b->second;
        latencyMs = (own && own->latencyMs) ? *own->latencyMs : everyPage_.latencyMs.value_or(0);
        fault = (own && own->fault) ? *own->fault : everyPage_.fault.value_or(Fault::None);
        const auto p = pages_.find(key);
        if (p != pages_.end())
            page = p->second;
        if (!cookie_.empty() && !cookieSent_) {
            setCookie = cookie_ + "; Path=/";
            cookieSent_ = true;
        }
    }

    if (latencyMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(latencyMs));
    {
        // Counted over the wait, which is where overlapping requests show.
        std::lock_guard lock(mutex_);
        --inFlight_;
    }
    if (!setCookie.empty())
        res.set_header("Set-Cookie", setCookie);

    switch (fault) {
    case Fault::None: break;
    case Fault::Status500:
        res.status = 500;
        res.set_content("<h1>Internal Server Error</h1>", kHtml);
        return;
    case Fault::Drop: {
        // Announces more than it sends; the provider's refusal makes the
        // server close the connection mid-body.
        const std::string part = "<div class=\"popup-profile\">";
        res.set_content_provider(part.size() + 4096, kHtml,
                                 [part](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset == 0)
                                         sink.write(part.data(), part.size());
                                     return false;
                                 });
        return;
    }
    case Fault::HugeBody: res.set_content_provider(kHugeBodyBytes, kBinary, writeFiller); return;
    case Fault::HugeChunked:
        res.set_chunked_content_provider(kBinary, [](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= kHugeBodyBytes) {
                sink.done();
                return true;
            }
            return writeFiller(offset, kHugeBodyBytes - offset, sink);
        });
        return;
    case Fault::NotUtf8: res.set_content(kNotUtf8Body, "text/html; charset=windows-1251"); return;
    case Fault::RedirectToFile: res.set_redirect("file:///etc/passwd"); return;
    }

    if (!page) {
        res.status = 404;
        res.set_content("<h1>Not Found</h1>", kHtml);
        return;
    }
    res.set_content(*page, kHtml);
}

RawListener::RawListener(Mode mode) : mode_(mode)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("RawListener: socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("RawListener: bind");
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
}

RawListener::~RawListener()
{
    stop_ = true;
    thread_.join();
    for (const int fd : held_)
        ::close(fd);
    ::close(listenFd_);
}

std::string RawListener::baseAddress() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

void RawListener::run()
{
    // Polls with a short period so the destructor's flag is seen without a
    // wake-up pipe.
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++connections_;
        switch (mode_) {
        case Mode::CloseAtOnce: ::close(fd); break;
        case Mode::NeverAnswer: held_.push_back(fd); break;
        case Mode::CutHeaders:
            answerCut(fd);
            ::close(fd);
            break;
        }
    }
}

// Closing with the request unread would reset the connection and lose the
// answer's start, so the request is read first.
void RawListener::answerCut(int fd)
{
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string_view answer(kCutHeaders);
    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
}

int unusedLoopbackPort()
{
    // Binding to port 0 and closing leaves a port the kernel just handed
    // out and will not hand out again at once.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace tabulon::testing
