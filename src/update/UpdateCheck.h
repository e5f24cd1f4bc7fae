#pragma once
// The update server as the program sees it: where the version page and the
// program file lie, and the version check. What the page says is read by
// update/VersionPage.h; the transfers go through net/HttpGet.h.

#include "net/HttpGet.h"
#include "update/VersionPage.h"

#include <QObject>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tabulon::update {

using tabulon::HttpGet;
using tabulon::TransferLimits;

// The server's base address followed by the page or the file name.
std::string versionPageAddress(std::string_view base);
std::string programFileAddress(std::string_view base);

// The version page is a few lines of text: the limits of any other page.
inline constexpr TransferLimits kVersionPageLimits{10000, 30000, 0, 5 * 1024 * 1024};
// The program file may take minutes over a slow line, so only a stalled
// transfer ends it; nothing near 200 MB is a program of ours.
inline constexpr TransferLimits kProgramFileLimits{10000, 0, 30000, 200 * 1024 * 1024};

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
