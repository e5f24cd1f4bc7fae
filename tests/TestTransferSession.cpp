#include "net/TransferSession.h"

#include "LoopbackSite.h"
#include "webstats/ProfileSource.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tabulon {
namespace {

using testing::Fault;
using testing::LoopbackSite;
using testing::RawListener;

// Every outcome of a run, by request.
struct Finished {
    std::vector<TransferOutcome> outcomes;
    std::vector<int> calls;
};

Finished runAll(TransferSession& session, const std::vector<TransferRequest>& requests, int parallel,
                std::size_t* sent = nullptr)
{
    Finished f{std::vector<TransferOutcome>(requests.size()), std::vector<int>(requests.size(), 0)};
    const std::size_t n = session.run(requests, parallel, [&f](std::size_t index, TransferOutcome& outcome) {
        f.outcomes.at(index) = outcome;
        ++f.calls.at(index);
    });
    if (sent)
        *sent = n;
    return f;
}

TransferRequest page(const LoopbackSite& site, const std::string& id)
{
    TransferRequest r;
    r.address = profileAddress(site.baseAddress(), id, kGameNormal);
    return r;
}

// However many requests wait, no more than the bound are ever in flight,
// and every one of them ends once.
TEST(TransferSession, KeepsTheBoundOnRequestsInFlight)
{
    for (const int parallel : {1, 3}) {
        SCOPED_TRACE(parallel);
        LoopbackSite site;
        site.setLatency(100);
        std::vector<TransferRequest> requests;
        for (int i = 0; i < 8; ++i) {
            site.addPage(std::to_string(i), kGameNormal, "<div>" + std::to_string(i) + "</div>");
            requests.push_back(page(site, std::to_string(i)));
        }
        TransferSession session;
        std::size_t sent = 0;
        const Finished f = runAll(session, requests, parallel, &sent);
        EXPECT_EQ(sent, requests.size());
        EXPECT_EQ(site.maxConcurrent(), static_cast<std::size_t>(parallel));
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(f.calls[i], 1) << i;
            EXPECT_TRUE(f.outcomes[i].ok) << f.outcomes[i].reason;
            EXPECT_EQ(f.outcomes[i].body, "<div>" + std::to_string(i) + "</div>");
        }
    }
}

// Each request has its own cap, checked once whether the server announced
// the size or not, and the refusal reads the same either way.
TEST(TransferSession, EachRequestKeepsItsOwnBodyLimit)
{
    LoopbackSite site;
    site.addPage("small", kGameNormal, std::string(100, 'x'));
    site.addPage("chunked", kGameNormal, "<div>never seen</div>");
    site.setFault("chunked", kGameNormal, Fault::HugeChunked);
    const struct {
        const char* id;
        std::size_t cap;
        bool refuseChunks;
        const char* reason;  // empty: the whole body comes
    } cases[] = {
        {"small", 1000, false, ""},
        {"small", 0, false, ""},  // no cap
        {"small", 50, false, "ответ больше 50 байт"},
        {"chunked", 5 * 1024 * 1024, false, "ответ больше 5 МБ"},
        {"small", 1000, true, "не нужен"},
    };
    std::vector<TransferRequest> requests;
    for (const auto& c : cases) {
        TransferRequest r = page(site, c.id);
        r.limits.maxBodyBytes = c.cap;
        if (c.refuseChunks)
            r.chunk = [](std::string_view, std::string& why) {
                why = "не нужен";
                return false;
            };
        requests.push_back(std::move(r));
    }
    TransferSession session;
    const Finished f = runAll(session, requests, 2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const TransferOutcome& o = f.outcomes[i];
        EXPECT_EQ(o.reason, cases[i].reason);
        EXPECT_EQ(o.ok, std::string(cases[i].reason).empty());
        EXPECT_FALSE(o.cancelled);
        // Nothing of a refused body is kept.
        EXPECT_EQ(o.body.size(), o.ok ? 100u : 0u);
    }
}

// A cancel from another thread ends a transfer that would otherwise wait
// for its time-out, and a cancelled session sends nothing more.
TEST(TransferSession, CancelFromAnotherThreadEndsAWaitingTransfer)
{
    RawListener silent(RawListener::Mode::NeverAnswer);
    TransferRequest request;
    request.address = silent.baseAddress() + "/x";
    // Long, so that a cancel that is not heard ends as a time-out instead.
    request.limits = {0, 20000, 0, 0};
    TransferSession session;
    std::thread canceller([&] {
        while (silent.connectionCount() == 0)
            std::this_thread::yield();
        session.cancel();
    });
    std::size_t sent = 0;
    const Finished f = runAll(session, {request, request}, 1, &sent);
    canceller.join();
    EXPECT_EQ(sent, 1u);
    EXPECT_EQ(f.calls, (std::vector<int>{1, 0}));
    EXPECT_TRUE(f.outcomes[0].cancelled);
    EXPECT_FALSE(f.outcomes[0].ok);
    EXPECT_EQ(f.outcomes[0].received, 0u);
    EXPECT_EQ(f.outcomes[0].reason, kCancelledReason);

    EXPECT_EQ(runAll(session, {request}, 1, &sent).calls, std::vector<int>{0});
    EXPECT_EQ(sent, 0u);
    EXPECT_EQ(silent.connectionCount(), 1u);
}

// A session with cookies sends back what the site set, on later runs too;
// one without keeps none.
TEST(TransferSession, SendsCookiesOnlyWhenAskedTo)
{
    for (const bool cookies : {true, false}) {
        SCOPED_TRACE(cookies);
        LoopbackSite site;
        site.addPage("1", kGameNormal, "<div>1</div>");
        site.setCookieOnFirstResponse("session=abc123");
        TransferSession session(cookies);
        runAll(session, {page(site, "1")}, 1);
        runAll(session, {page(site, "1"), page(site, "1")}, 2);
        const auto seen = site.requests();
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].cookie, "");
        for (std::size_t i = 1; i < seen.size(); ++i)
            EXPECT_EQ(seen[i].cookie, cookies ? "session=abc123" : "") << i;
    }
}

}  // namespace
}  // namespace tabulon
