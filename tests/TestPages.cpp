/*
 * Builds race pages as strings and writes them out as numbered files. pageMarkup() joins the head,
 * one entryMarkup() per entry and the page's end, and upperTags() runs last over the finished
 * text. Field texts go in unescaped, so a test can plant tags or markers in a nick or a time.
 * Tests also search the result for exact pieces, so a change to the markup here can break their
 * replacements.
 */
#include "TestPages.h"

#include <fstream>

namespace tabulon::testing {

void replaceAll(std::string& s, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text. Without that step, replacing "\n" by "\r\n"
    // would find its own LF again and never end.
    for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
        s.replace(p, from.size(), to);
}

// Tag names in upper case, attributes as they were: how some browsers save.
std::string upperTags(std::string s)
{
    // A name counts only with a bracket or a blank behind it, so attribute texts keep their case.
    // The shift by 'a' and 'A' holds for lower-case ASCII letters only.
    for (const char* tag : {"div", "span", "ins", "td", "tr", "table", "tbody", "img"}) {
        const std::string t = tag;
        std::string up = t;
        for (char& c : up)
            c = static_cast<char>(c - 'a' + 'A');
        replaceAll(s, "<" + t + ">", "<" + up + ">");
        replaceAll(s, "<" + t + " ", "<" + up + " ");
        replaceAll(s, "</" + t + ">", "</" + up + ">");
    }
    replaceAll(s, "<a ", "<A ");
    replaceAll(s, "</a>", "</A>");
    return s;
}

// The lane goes into the class, the id and the car's picture. For a guest the rank digit, ID and
// nick are ignored.
std::string entryMarkup(const Entry& e, int lane)
{
    std::string name;
    if (e.guest)
        name = "<div class=\"name\">Гость</div>";
    else
        name = "<div class=\"rang" + e.rankDigit +
               "\" title=\"\"></div><div class=\"nick\"><a class=\"profile\" href=\"/profile/" + e.id +
               "/\" onmouseover=\"showProfilePopup(" + e.id + ", this);\" onmouseout=\"hideProfilePopup(" + e.id +
               ");\">" + e.nick + "</a></div>";
    // A player who left the race has no place, only the mark of it.
    const std::string place =
        e.position.empty() ? "<span class=\"dnf\">сход</span>" : "<ins class=\"place\">" + e.position + " место</ins>";
    return "<div class=\"player lane" + std::to_string(lane) + "\" id=\"pl" + std::to_string(lane) +
           "\">\n<div class=\"info\"><table class=\"result\"><tbody><tr><td class=\"place\">" + place +
           "</td><td class=\"rec\"><span data-show=\"res.newrecord !== undefined\" class=\"" +
           (e.record ? "" : "hidden") +
           "\">рекорд!</span></td><td class=\"stats\"><div class=\"stats\"><div><span class=\"bitmore\"><span "
           "class=\"bitmore\">" +
           e.time + "</span></span></div><div><span class=\"bitmore\"><span class=\"bitmore\">" + e.speed +
           "</span></span> зн/мин</div><div><span class=\"bitmore\"><span class=\"bitmore\">" + e.errors +
           "</span></span> ошибок (<span class=\"bitmore\"><span class=\"bitmore\">" + e.errorPct +
           "</span></span>%)</div></div></td>\n<td class=\"name\">" + name +
           "</td></tr></tbody></table></div>\n<div class=\"car\"><img src=\"/img/cars/car" + std::to_string(lane) +
           ".gif\"></div></div>\n";
}

std::string pageMarkup(const Page& p)
{
    std::string s = "<html><body>\n<div class=\"game-info\">";
    if (p.withAuthor)
        s += "<div class=\"author\">" + p.author +
             "</div><div class=\"title\"><a href=\"/vocs/1/?from-partner=rallytype\">" + p.title + "</a></div>";
    s += "</div>\n<div id=\"players\" class=\"players\">\n";
    int lane = 1;
    for (const Entry& e : p.entries)
        s += entryMarkup(e, lane++);
    // The last car's closing tags run straight into the block's own.
    if (!p.entries.empty() && p.end == "</div>\n")
        s.erase(s.size() - 1);
    // With the default end the text now reads ".gif", its closing bracket and three closings
    // without a break. Another end, or a page without entries, keeps the line break before it.
    s += p.end + "<div class=\"chat\"></div>\n</body></html>\n";
    // Tags inside field texts and in `end` are changed too.
    return p.upper ? upperTags(s) : s;
}

void writeSeries(const std::filesystem::path& dir, const std::vector<Page>& pages, const std::string& extension)
{
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Binary mode keeps the line ends exactly as built, on Windows as well.
        std::ofstream out(dir / (std::to_string(i + 1) + extension), std::ios::binary);
        out << pageMarkup(pages[i]);
    }
}

}  // namespace tabulon::testing
