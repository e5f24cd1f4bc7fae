#include "webstats/HttpProfileSource.h"

#include "LoopbackSite.h"
#include "TestHelpers.h"
#include "reading/PageText.h"
#include "version/Version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tabulon {
namespace {

using testing::Fault;
using testing::LoopbackSite;
using testing::RawListener;

// What a fetch handed to its progress callback, and from which thread.
struct Progress {
    std::vector<std::size_t> order;
    std::vector<std::thread::id> threads;
};

std::vector<ProfileResponse> fetchAll(ProfileSource& source, const std::vector<ProfileRequest>& requests,
                                      Progress* progress = nullptr)
{
    return source.fetch(requests, [progress](std::size_t index, const ProfileResponse&) {
        if (progress) {
            progress->order.push_back(index);
            progress->threads.push_back(std::this_thread::get_id());
        }
    });
}

ProfileResponse fetchOne(ProfileSource& source, const std::string& id, const std::string& gameType = kGameNormal)
{
    auto responses = fetchAll(source, {{id, gameType}});
    EXPECT_EQ(responses.size(), 1u);
    return responses.at(0);
}

// Short enough that a hanging server costs the suite little.
TransferLimits quickLimits()
{
    TransferLimits limits;
    limits.connectTimeoutMs = 1000;
    limits.totalTimeoutMs = 1500;
    return limits;
}

TEST(HttpProfileSource, FetchesAPageAsPageText)
{
    LoopbackSite site;
    const std::string page =
        testing::readFile(std::filesystem::path(TABULON_TEST_DATA) / "samples/profiles/formula2/normal/47980.html");
    site.addPage("47980", kGameNormal, page);
    site.addPage("1", kGameNoError, "<div>a\nb</div>");
    HttpProfileSource source(site.baseAddress());
    ASSERT_TRUE(source.configured());

    const auto responses = fetchAll(source, {{"47980", kGameNormal}, {"1", kGameNoError}});
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_TRUE(responses[0].ok) << responses[0].error;
    EXPECT_EQ(responses[0].error, "");
    EXPECT_EQ(responses[0].pageText, pageTextFromBytes(page));
    EXPECT_EQ(extractMileage(responses[0].pageText, true), "16355 ");
    EXPECT_EQ(extractBestSpeed(responses[0].pageText), "776");
    EXPECT_TRUE(responses[1].ok) << responses[1].error;
    EXPECT_EQ(responses[1].pageText, "<div>a\r\nb</div>\r\n");
}

TEST(HttpProfileSource, RefusedAnswersFailWithAddressAndReason)
{
    LoopbackSite site;
    const struct {
        const char* id;
        Fault fault;
        const char* reason;
    } cases[] = {
        {"missing", Fault::None, "кодом 404"},
        {"status500", Fault::Status500, "кодом 500"},
        {"drop", Fault::Drop, "соединение разорвано"},
        {"huge", Fault::HugeBody, "ответ больше 5 МБ"},
        {"hugechunked", Fault::HugeChunked, "ответ больше 5 МБ"},
        {"tofile", Fault::RedirectToFile, "протокол не поддерживается (код curl 1)"},
        // libcurl takes it for a page; it would leave every figure empty.
        {"notutf8", Fault::NotUtf8, kNotUtf8Reason},
    };
    std::vector<ProfileRequest> requests;
    for (const auto& c : cases) {
        if (c.fault != Fault::None) {
            site.addPage(c.id, kGameNormal, "<div>never seen</div>");
            site.setFault(c.id, kGameNormal, c.fault);
        }
        requests.push_back({c.id, kGameNormal});
    }
    // A good page among the bad ones is not dragged down by them.
    site.addPage("good", kGameNormal, "<div>fine</div>");
    requests.push_back({"good", kGameNormal});

    HttpProfileSource source(site.baseAddress());
    const auto responses = fetchAll(source, requests);
    ASSERT_EQ(responses.size(), requests.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_FALSE(responses[i].ok);
        EXPECT_FALSE(responses[i].noAnswer);  // each of them is an answer
        EXPECT_FALSE(responses[i].notSent);
        EXPECT_TRUE(responses[i].pageText.empty()) << responses[i].pageText.size() << " bytes kept";
        EXPECT_NE(responses[i].error.find(profileAddress(site.baseAddress(), cases[i].id, kGameNormal)),
                  std::string::npos)
            << responses[i].error;
        EXPECT_NE(responses[i].error.find(cases[i].reason), std::string::npos) << responses[i].error;
    }
    EXPECT_TRUE(responses.back().ok) << responses.back().error;
    EXPECT_EQ(responses.back().pageText, "<div>fine</div>\r\n");
}

// The reason is the whole of it, in Russian: libcurl's own English line
// (with its port numbers and milliseconds) stays out of the log.
TEST(HttpProfileSource, ServersThatDoNotAnswerFail)
{
    RawListener closing(RawListener::Mode::CloseAtOnce);
    RawListener silent(RawListener::Mode::NeverAnswer);
    RawListener cut(RawListener::Mode::CutHeaders);
    const struct {
        std::string site;
        std::vector<std::string> reasons;  // any of them
        bool noAnswer;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(testing::unusedLoopbackPort()),
         {"сервер не принимает соединение (код curl 7)"},
         true},
        // Closed with the request unread, the connection may also be reset.
        {closing.baseAddress(), {"соединение разорвано (код curl 52)", "соединение разорвано (код curl 56)"}, true},
        // Connected at once, then nothing: only the total time-out ends it.
        {silent.baseAddress(), {"истекло время ожидания (код curl 28)"}, true},
        // A status line and a header, then the connection closes: libcurl
        // reports a complete answer with an empty body.
        {cut.baseAddress(), {kCutHeadersReason}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        HttpProfileSource source(c.site, 6, quickLimits());
        const ProfileResponse r = fetchOne(source, "47980");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(std::find(c.reasons.begin(), c.reasons.end(), r.reason), c.reasons.end()) << r.reason;
        EXPECT_EQ(r.noAnswer, c.noAnswer);
        EXPECT_EQ(r.error, "Не удалось загрузить " + profileAddress(c.site, "47980", kGameNormal) + ": " + r.reason);
    }
    EXPECT_EQ(closing.connectionCount(), 1u);
    EXPECT_EQ(silent.connectionCount(), 1u);
    EXPECT_EQ(cut.connectionCount(), 1u);
}

TEST(HttpProfileSource, UnknownHostFails)
{
    // Resolving a reserved name may fail at once or wait on the resolver;
    // either way the connect time-out bounds it and the request fails.
    HttpProfileSource source("http://profiles.invalid", 6, quickLimits());
    const ProfileResponse r = fetchOne(source, "1");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("http://profiles.invalid/ajax/profile-popup/?user_id=1"), std::string::npos) << r.error;
}

TEST(HttpProfileSource, EmptyPageIsAPage)
{
    LoopbackSite site;
    site.addPage("1", kGameNormal, "");
    HttpProfileSource source(site.baseAddress());
    const ProfileResponse r = fetchOne(source, "1");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.pageText, "");
}

TEST(HttpProfileSource, IdsArriveIntactWhateverTheyHold)
{
    LoopbackSite site;
    const std::vector<std::string> ids = {"47980", "a&gametype=x", "x/y", "two words", "q\"uote", "it's",
                                          "1+1",   "50%",          "#f",  "Гонщик",    ""};
    std::vector<ProfileRequest> requests;
    for (const auto& id : ids)
        requests.push_back({id, kGameVoc5539});
    // One at a time, so the site sees them in request order.
    HttpProfileSource source(site.baseAddress(), 1);
    fetchAll(source, requests);

    const auto seen = site.requests();
    ASSERT_EQ(seen.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_TRUE(seen[i].hasUserId);
        EXPECT_EQ(seen[i].userId, ids[i]);
        EXPECT_EQ(seen[i].gameType, kGameVoc5539);
        const std::string address = profileAddress(site.baseAddress(), ids[i], kGameVoc5539);
        EXPECT_EQ(seen[i].rawQuery, address.substr(address.find('?') + 1));
    }
    EXPECT_EQ(seen.back().rawQuery, "user_id=&gametype=voc-5539");
}

TEST(HttpProfileSource, SendsItsUserAgent)
{
    LoopbackSite site;
    HttpProfileSource source(site.baseAddress());
    fetchOne(source, "1");
    ASSERT_TRUE(site.lastRequest());
    EXPECT_EQ(site.lastRequest()->userAgent, std::string("Tabulon/") + tabulon::kProgramVersion);
}

TEST(HttpProfileSource, CookiesLastForTheSourcesLifetime)
{
    LoopbackSite site;
    site.setCookieOnFirstResponse("session=abc123");
    HttpProfileSource source(site.baseAddress(), 6);
    fetchOne(source, "first");

    // A later fetch runs on new transfers; they all share the jar.
    std::vector<ProfileRequest> requests;
    for (int i = 0; i < 12; ++i)
        requests.push_back({std::to_string(i), kGameNormal});
    site.setLatency(20);
    fetchAll(source, requests);

    const auto seen = site.requests();
    ASSERT_EQ(seen.size(), 13u);
    EXPECT_EQ(seen[0].cookie, "");
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].cookie, "session=abc123") << seen[i].userId;

    // The jar belongs to one source.
    HttpProfileSource other(site.baseAddress());
    fetchOne(other, "other");
    EXPECT_EQ(site.lastRequest()->cookie, "");
}

TEST(HttpProfileSource, ParallelResultsKeepRequestOrder)
{
    LoopbackSite site;
    std::mt19937 rng(20240607);
    std::vector<ProfileRequest> requests;
    for (int i = 0; i < 30; ++i) {
        const std::string id = std::to_string(1000 + i);
        const char* type = i % 2 ? kGameNoError : kGameNormal;
        site.addPage(id, type, "<div>" + id + type + "</div>");
        site.setLatency(id, type, static_cast<int>(rng() % 80));
        requests.push_back({id, type});
    }
    requests.push_back({"absent", kGameNormal});

    HttpProfileSource source(site.baseAddress(), 6);
    Progress progress;
    const auto responses = fetchAll(source, requests, &progress);

    ASSERT_EQ(responses.size(), requests.size());
    for (std::size_t i = 0; i + 1 < requests.size(); ++i) {
        EXPECT_TRUE(responses[i].ok) << responses[i].error;
        EXPECT_EQ(responses[i].pageText, "<div>" + requests[i].id + requests[i].gameType + "</div>\r\n");
    }
    EXPECT_FALSE(responses.back().ok);

    // Every request reported once, on this thread, as it finished.
    std::vector<std::size_t> sorted = progress.order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::size_t> all(requests.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    EXPECT_EQ(sorted, all);
    EXPECT_NE(progress.order, all) << "random latencies should finish out of order";
    for (const auto& id : progress.threads)
        EXPECT_EQ(id, std::this_thread::get_id());

    EXPECT_LE(site.maxConcurrent(), 6u);
    EXPECT_GE(site.maxConcurrent(), 2u);
}

TEST(HttpProfileSource, OneAtATimeMeansOneAtATime)
{
    LoopbackSite site;
    site.setLatency(10);
    HttpProfileSource source(site.baseAddress(), 1);
    std::vector<ProfileRequest> requests(8, ProfileRequest{"1", kGameNormal});
    Progress progress;
    fetchAll(source, requests, &progress);
    EXPECT_EQ(site.maxConcurrent(), 1u);
    EXPECT_EQ(progress.order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// A site that accepts and never answers holds each request for the whole
// time-out; a cancel from the window's thread ends the wait at once.
TEST(HttpProfileSource, CancelFromAnotherThreadEndsTheFetch)
{
    RawListener silent(RawListener::Mode::NeverAnswer);
    HttpProfileSource source(silent.baseAddress(), 3);  // the default limits: 30 s a request
    const std::vector<ProfileRequest> requests(8, ProfileRequest{"1", kGameNoError});
    std::thread canceller([&] {
        while (silent.connectionCount() < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        source.cancel();
    });
    Progress progress;
    const auto responses = fetchAll(source, requests, &progress);
    canceller.join();

    ASSERT_EQ(responses.size(), 8u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(responses[i].ok);
        EXPECT_FALSE(responses[i].notSent);
        EXPECT_EQ(responses[i].reason, kAbandonedReason);
    }
    for (std::size_t i = 3; i < 8; ++i) {
        EXPECT_FALSE(responses[i].ok);
        EXPECT_TRUE(responses[i].notSent);
    }
    // The ones in flight end as failed; the rest never began.
    std::sort(progress.order.begin(), progress.order.end());
    EXPECT_EQ(progress.order, (std::vector<std::size_t>{0, 1, 2}));

    // Cancelled for good: a later fetch sends nothing.
    EXPECT_TRUE(source.cancelled());
    const auto later = fetchAll(source, requests);
    for (const auto& r : later)
        EXPECT_TRUE(r.notSent);
    EXPECT_EQ(silent.connectionCount(), 3u);
}

// The caller may cancel from its own callback: the slot that just came free
// takes no further request.
TEST(HttpProfileSource, CancelAsARequestFinishesSendsNoMore)
{
    LoopbackSite site;
    for (int i = 0; i < 6; ++i)
        site.addPage(std::to_string(i), kGameNormal, "<div>" + std::to_string(i) + "</div>");
    std::vector<ProfileRequest> requests;
    for (int i = 0; i < 6; ++i)
        requests.push_back({std::to_string(i), kGameNormal});
    HttpProfileSource source(site.baseAddress(), 1);
    const auto responses = source.fetch(requests, [&](std::size_t index, const ProfileResponse&) {
        if (index == 2)
            source.cancel();
    });
    EXPECT_EQ(site.requestCount(), 3u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(responses[i].ok, i < 3) << i;
        EXPECT_EQ(responses[i].notSent, i >= 3) << i;
    }
}

TEST(HttpProfileSource, NotConfiguredFailsEveryRequest)
{
    HttpProfileSource source("");
    EXPECT_FALSE(source.configured());
    Progress progress;
    const auto responses = fetchAll(source, {{"1", kGameNormal}, {"2", kGameNormal}}, &progress);
    ASSERT_EQ(responses.size(), 2u);
    for (const auto& r : responses) {
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_EQ(progress.order, (std::vector<std::size_t>{0, 1}));
}

TEST(HttpProfileSource, NoRequestsNoWork)
{
    LoopbackSite site;
    HttpProfileSource source(site.baseAddress());
    Progress progress;
    EXPECT_TRUE(fetchAll(source, {}, &progress).empty());
    EXPECT_TRUE(progress.order.empty());
    EXPECT_EQ(site.requestCount(), 0u);
}

}  // namespace
}  // namespace tabulon
