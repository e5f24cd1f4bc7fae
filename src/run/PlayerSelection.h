#pragma once
// Who takes part in the standings of a points competition: one entry per
// player, kept in the order of the row sort's collation, ticked unless it is
// the competition's host account.

#include <string>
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
    // compare equal; new entries are unticked.
    void add(const std::string& nick);
    // Ticks every entry whose text differs from the host account.
    void tickAllExcept(const std::string& host);
    // Ticks or unticks every entry with exactly this text; false when none.
    bool setTicked(const std::string& nick, bool ticked);
    // True when an entry with exactly this text is unticked.
    bool excluded(const std::string& nick) const;

    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace tabulon
