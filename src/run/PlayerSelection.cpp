#include "run/PlayerSelection.h"

#include "grid/Collation.h"

#include <algorithm>

namespace tabulon {

void PlayerSelection::add(const std::string& nick)
{
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), nick,
                                     [](const std::string& n, const Entry& e) { return collate(n, e.nick) < 0; });
    entries_.insert(at, Entry{nick, false});
}

void PlayerSelection::tickAllExcept(const std::string& host)
{
    for (auto& e : entries_)
        if (e.nick != host)
            e.ticked = true;
}

bool PlayerSelection::setTicked(const std::string& nick, bool ticked)
{
    bool found = false;
    for (auto& e : entries_) {
        if (e.nick == nick) {
            e.ticked = ticked;
            found = true;
        }
    }
    return found;
}

bool PlayerSelection::excluded(const std::string& nick) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.nick == nick && !e.ticked; });
}

}  // namespace tabulon
