#pragma once
// Small race pages for tests, in the markup the race website saves: one
// entry per player, optional author line, lower- or upper-case tags.

#include <filesystem>
#include <string>
#include <vector>

namespace tabulon::testing {

struct Entry {
    std::string position = "7";  // empty: the player left the race
    std::string time = "01:25";
    std::string speed = "299.4";
    std::string errors = "5";
    std::string errorPct = "1,19";
    std::string rankDigit = "2";
    std::string id = "1391847";
    std::string nick = "lynx_raven";
    bool record = false;
    bool guest = false;
};

struct Page {
    std::vector<Entry> entries;
    std::string author = "Лев Толстой";
    std::string title = "Война и мир";
    bool withAuthor = true;
    bool upper = false;
    std::string end = "</div>\n";  // closes the players block right after the last car
};

void replaceAll(std::string& s, const std::string& from, const std::string& to);
std::string upperTags(std::string s);
std::string entryMarkup(const Entry& e, int lane);
std::string pageMarkup(const Page& p);

// Writes pages as 1.html, 2.html, … into `dir`.
void writeSeries(const std::filesystem::path& dir, const std::vector<Page>& pages,
                 const std::string& extension = ".html");

}  // namespace tabulon::testing
