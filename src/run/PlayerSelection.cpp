/*
 * Keeps nicks with their ticks, readable in collation order and searchable by exact text. Adding
 * only appends; the next read or tick runs settle(), which sorts the newcomers in and rebuilds
 * byText_, the index the exact lookups search. Ticking changes no nick, so both orders stay valid.
 */
#include "run/PlayerSelection.h"

#include "grid/Collation.h"

#include <algorithm>
#include <numeric>

namespace tabulon {

void PlayerSelection::add(const std::string& nick)
{
    entries_.push_back(Entry{nick, false});
}

void PlayerSelection::settle() const
{
    // Entries are only ever appended, so equal counts mean nothing is waiting.
    if (ordered_ == entries_.size())
        return;
    // A stable sort of the newcomers, merged behind the equal entries that
    // were there before them, is the order of one insertion after another.
    const auto before = [](const Entry& a, const Entry& b) { return collate(a.nick, b.nick) < 0; };
    const auto newcomers = entries_.begin() + static_cast<std::ptrdiff_t>(ordered_);
    std::stable_sort(newcomers, entries_.end(), before);
    std::inplace_merge(entries_.begin(), newcomers, entries_.end(), before);
    ordered_ = entries_.size();

    // The merge shifts positions, so the whole index is renewed. It compares bytes, because nicks
    // that collate as equal may still differ in text.
    byText_.resize(entries_.size());
    std::iota(byText_.begin(), byText_.end(), std::size_t{0});
    std::sort(byText_.begin(), byText_.end(), [this](std::size_t a, std::size_t b) {
        const int c = entries_[a].nick.compare(entries_[b].nick);
        return c != 0 ? c < 0 : a < b;
    });
}

std::pair<std::size_t, std::size_t> PlayerSelection::textRange(const std::string& nick) const
{
    // Without this, byText_ would miss newcomers and hold outdated positions.
    settle();
    const auto first =
        std::partition_point(byText_.begin(), byText_.end(), [&](std::size_t i) { return entries_[i].nick < nick; });
    const auto last =
        std::partition_point(first, byText_.end(), [&](std::size_t i) { return entries_[i].nick == nick; });
    return {static_cast<std::size_t>(first - byText_.begin()), static_cast<std::size_t>(last - byText_.begin())};
}

// Entries added after this call start unticked again, and the host's own tick is left as it was.
void PlayerSelection::tickAllExcept(const std::string& host)
{
    settle();
    for (auto& e : entries_)
        if (e.nick != host)
            e.ticked = true;
}

bool PlayerSelection::setTicked(const std::string& nick, bool ticked)
{
    const auto [first, last] = textRange(nick);
    for (std::size_t k = first; k < last; ++k)
        entries_[byText_[k]].ticked = ticked;
    return first != last;
}

bool PlayerSelection::excluded(const std::string& nick) const
{
    // An unknown nick yields an empty range and so counts as not excluded; among duplicates one
    // unticked entry is enough.
    const auto [first, last] = textRange(nick);
    for (std::size_t k = first; k < last; ++k)
        if (!entries_[byText_[k]].ticked)
            return true;
    return false;
}

const std::vector<PlayerSelection::Entry>& PlayerSelection::entries() const
{
    settle();
    return entries_;
}

}  // namespace tabulon
