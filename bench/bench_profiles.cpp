// Looking up a season's worth of profiles: 200 players' popup pages from a
// site that takes 50 ms to answer each, fetched one at a time and six at a
// time. The site's latency, not the client, is what a run waits on, so the
// pool should bring the wall time down close to a sixth.

#include "LoopbackSite.h"

#include "reading/PageText.h"
#include "webstats/HttpProfileSource.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using tabulon::HttpProfileSource;
using tabulon::ProfileRequest;
using tabulon::ProfileResponse;

constexpr int kPlayers = 200;
constexpr int kLatencyMs = 50;

std::string profilePage(int id)
{
    const std::string n = std::to_string(id);
    return "<div class=\"popup-profile\" id=\"popup-" + n +
           "\">\n"
           "<div class=\"popup-head\"><img class=\"avatar\" src=\"/img/avatars/" +
           n + ".png\"><div class=\"popup-name\"><a href=\"/profile/" + n + "/\">Гонщик_" + n +
           "</a></div><div class=\"popup-rang\">Профи</div></div>\n"
           "<div class=\"popup-total\" style=\"max-width:400px;\">" +
           std::to_string(1000 + id * 7) +
           " текстов во всех режимах</div>\n"
           "<div class=\"popup-mode\">Обычный</div>\n"
           "<table class=\"popup-stats\">\n"
           "<tr><th>Пробег:</th>\n<td>" +
           std::to_string(id * 3) +
           " текстов</td></tr>\n"
           "<tr><th>Лучшая скорость:</th>\n<td>" +
           std::to_string(300 + id % 500) +
           " зн/мин</td></tr>\n"
           "</table>\n</div>\n";
}

struct Season {
    std::vector<ProfileRequest> requests;
    std::vector<std::string> pages;

    Season()
    {
        for (int i = 0; i < kPlayers; ++i) {
            const int id = 100000 + i * 13;
            requests.push_back({std::to_string(id), tabulon::kGameNormal});
            pages.push_back(profilePage(id));
        }
    }
};

const Season& season()
{
    static const Season s;
    return s;
}

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "bench_profiles: %s\n", why.c_str());
    std::abort();
}

// Both pool sizes must come back with the very same responses, and those must
// be the pages the site holds.
void check(const std::vector<ProfileResponse>& responses)
{
    static std::optional<std::vector<ProfileResponse>> first;
    const Season& s = season();
    if (responses.size() != s.requests.size())
        fail("wrong number of responses");
    for (std::size_t i = 0; i < responses.size(); ++i) {
        if (!responses[i].ok)
            fail("request " + std::to_string(i) + " failed: " + responses[i].error);
        if (responses[i].pageText != tabulon::pageTextFromBytes(s.pages[i]))
            fail("request " + std::to_string(i) + " brought the wrong page");
    }
    if (!first) {
        first = responses;
        return;
    }
    for (std::size_t i = 0; i < responses.size(); ++i)
        if (responses[i].ok != (*first)[i].ok || responses[i].pageText != (*first)[i].pageText ||
            responses[i].error != (*first)[i].error)
            fail("pool sizes disagree on request " + std::to_string(i));
}

void BM_FetchProfiles(benchmark::State& state)
{
    const Season& s = season();
    tabulon::testing::LoopbackSite site;
    for (std::size_t i = 0; i < s.requests.size(); ++i)
        site.addPage(s.requests[i].id, s.requests[i].gameType, s.pages[i]);
    site.setLatency(kLatencyMs);
    HttpProfileSource source(site.baseAddress(), static_cast<int>(state.range(0)));

    std::vector<ProfileResponse> responses;
    for (auto _ : state) {
        std::size_t done = 0;
        responses = source.fetch(s.requests, [&done](std::size_t, const ProfileResponse&) { ++done; });
        benchmark::DoNotOptimize(done);
    }
    check(responses);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPlayers);
}

// A whole season per iteration takes seconds, so one is enough.
BENCHMARK(BM_FetchProfiles)
    ->ArgName("parallel")
    ->Arg(1)
    ->Arg(6)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
