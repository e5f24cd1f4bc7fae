#pragma once
// The update server as the program sees it: where the version page and the
// program file lie, and the one HTTP GET that both the version check and the
// download go through. What the page says is read by update/VersionPage.h.

#include "net/Curl.h"
#include "update/VersionPage.h"

#include <QObject>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tabulon::update {

using tabulon::TransferLimits;

// The server's base address followed by the page or the file name.
std::string versionPageAddress(std::string_view base);
std::string programFileAddress(std::string_view base);

// The version page is a few lines of text: the limits of any other page.
inline constexpr TransferLimits kVersionPageLimits{10000, 30000, 0, 5 * 1024 * 1024};
// The program file may take minutes over a slow line, so only a stalled
// transfer ends it; nothing near 200 MB is a program of ours.
inline constexpr TransferLimits kProgramFileLimits{10000, 0, 30000, 200 * 1024 * 1024};

// What a transfer reports while it runs, on the thread that runs it.
struct TransferEvents {
    // The first bytes of the body have come; the size the server announced,
    // or -1 when it announced none.
    std::function<void(std::int64_t expected)> begin;
    // After every chunk: the body bytes received so far.
    std::function<void(std::int64_t received)> progress;
    // The transfer is over (only after `begin`), whether it succeeded or not.
    std::function<void()> end;
};

// Takes each chunk of the body; false stops the transfer, with the reason
// in `why`.
using BodySink = std::function<bool(std::string_view chunk, std::string& why)>;

// One HTTP GET at a time, run on the calling thread. cancel() may be called
// from any thread and ends a running transfer at once.
class HttpGet {
public:
    HttpGet();
    ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    // True when the whole body reached `sink`; otherwise `error` says why
    // (without the address).
    bool run(const std::string& address, const TransferLimits& limits, const BodySink& sink,
             const TransferEvents& events, std::string& error);

    void cancel();
    bool cancelled() const;

    // The Content-Type of the last run's answer (after redirects), empty
    // when the server sent none. Only on the thread that runs.
    const std::string& contentType() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The outcome of a version check: the page, or why there is none.
struct VersionPageFetch {
    std::optional<VersionPage> page;
    std::string error;
};

// Fetches and parses the version page; blocks the calling thread. An empty
// base address fails without a request.
VersionPageFetch fetchVersionPage(HttpGet& http, std::string_view base,
                                  const TransferLimits& limits = kVersionPageLimits);

// Fetches the version page on a thread of its own and emits `finished` on
// the thread that owns this object. Destroying the object cancels a fetch
// still running, and its result is never delivered.
class VersionPageRequest : public QObject {
    Q_OBJECT
public:
    explicit VersionPageRequest(QObject* parent = nullptr);
    ~VersionPageRequest() override;

    // Once per object.
    void start(std::string base, TransferLimits limits = kVersionPageLimits);

signals:
    void finished(const tabulon::update::VersionPageFetch& result);

private:
    HttpGet http_;
    std::thread thread_;
};

}  // namespace tabulon::update
