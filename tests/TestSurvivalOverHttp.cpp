// A Survival run against a race website that hangs or fails: the run ends
// within the request time-outs, every player stays, and the failures are
// reported once.

#include "competitions/BigRaces.h"
#include "webstats/HttpProfileSource.h"

#include "LoopbackSite.h"
#include "TestHelpers.h"
#include "TestPages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tabulon {
namespace {

using testing::Entry;
using testing::Page;

class HttpHost : public testing::RecordingHost {
public:
    explicit HttpHost(HttpProfileSource& source) : source_(source) {}
    ProfileSource* profiles() override { return &source_; }

private:
    HttpProfileSource& source_;
};

Entry player(const std::string& nick, const std::string& id, const std::string& speed)
{
    Entry e;
    e.nick = nick;
    e.id = id;
    e.speed = speed;
    return e;
}

void runSurvival(HttpHost& host, RunState& state)
{
    testing::TempDir dir;
    testing::writeSeries(dir.path(), {Page{{player("A", "1", "401"), player("B", "2", "400")}}});
    RunInput input;
    input.firstRaceFile = dir.path() / "1.html";
    input.counts["races"] = "1";
    RunSurvival(input, host, state);
}

bool logged(const testing::RecordingHost& host, const std::string& line)
{
    return std::find(host.logLines.begin(), host.logLines.end(), line) != host.logLines.end();
}

TEST(SurvivalOverHttp, HangingSiteCannotStallTheRun)
{
    testing::RawListener hanging(testing::RawListener::Mode::NeverAnswer);
    HttpLimits limits;
    limits.connectTimeoutMs = 1000;
    limits.totalTimeoutMs = 1500;
    HttpProfileSource source(hanging.baseAddress(), 6, limits);
    HttpHost host(source);
    RunState state;
    runSurvival(host, state);

    EXPECT_EQ(host.messages, std::vector<std::string>{"Не удалось загрузить данные профиля: 2 из 2 запросов."});
    EXPECT_TRUE(logged(host, "Нет данных профиля: A"));
    EXPECT_TRUE(logged(host, "Нет данных профиля: B"));
    EXPECT_EQ(state.grid1.rowCount(), 3);
    EXPECT_TRUE(state.removed.empty());
    EXPECT_TRUE(host.resultsShown);
}

TEST(SurvivalOverHttp, CreditedSpeedsFromTheSite)
{
    testing::LoopbackSite site;
    site.addPage("1", "noerror", "<tr><th>Лучшая скорость:</th>\r\n<td>500 зн/мин</td></tr>\n");
    site.addPage("2", "noerror", "<tr><th>Лучшая скорость:</th>\r\n<td>612 зн/мин</td></tr>\n");
    HttpProfileSource source(site.baseAddress());
    HttpHost host(source);
    RunState state;
    runSurvival(host, state);

    EXPECT_TRUE(host.messages.empty());
    const Grid& g = state.grid1;
    const int credited = g.findColumn("зачетная ск");
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.cell(g.findColumn("Ник"), 1), "A");
    EXPECT_EQ(g.cell(credited, 1), "350");
    EXPECT_EQ(state.removed, std::vector<std::string>{"B ср.ск = 400    з.ск = 428,4"});
}

}  // namespace
}  // namespace tabulon
