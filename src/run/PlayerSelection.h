#pragma once
// Who takes part in the standings of a points competition: one entry per
// player, kept in the order of the row sort's collation, ticked unless it is
// the competition's host account.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tabulon {

// Host accounts: the entries left unticked by default.
inline constexpr const char* kFormula2Host = "Формула-2";
inline constexpr const char* kLeagueHost = "Лига_Маньяков";

class PlayerSelection {
public:
    struct Entry {
        std::string nick;
        bool ticked = false;
    };

    // Adds an entry at its place in collation order, after entries that
    // compare equal; new entries are unticked. A run adds all its players
    // before it reads any back, so the entries added since the last reading
    // are put in order together, at the next one: adding n players costs
    // one sort, not n insertions.
    void add(const std::string& nick);
    // Ticks every entry whose text differs from the host account.
    void tickAllExcept(const std::string& host);
    // Ticks or unticks every entry with exactly this text; false when none.
    bool setTicked(const std::string& nick, bool ticked);
    // True when an entry with exactly this text is unticked.
    bool excluded(const std::string& nick) const;

    const std::vector<Entry>& entries() const;

private:
    // Puts the entries added since the last reading in their places. The
    // const readers do it too: a selection must not be read from two threads
    // at once (a run hands it to the window and waits).
    void settle() const;
    // The positions in byText_ of the entries with exactly this text, first
    // and one past the last.
    std::pair<std::size_t, std::size_t> textRange(const std::string& nick) const;

    mutable std::vector<Entry> entries_;
    mutable std::size_t ordered_ = 0;  // entries_[0, ordered_) are in order, the rest as added
    // Positions of entries_ by the bytes of their text, for the lookups by
    // exact text; built with the order.
    mutable std::vector<std::size_t> byText_;
};

}  // namespace tabulon
