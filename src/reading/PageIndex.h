#pragma once
// Where a page's markers can stand, noted in one pass over its bytes: a bit
// for every "<" and one for every rare byte (markers::isRareByte, the line
// breaks among them). Every marker holds one of those bytes at a place it
// knows (its anchor), so a search for it visits the noted positions of that
// byte's kind only and compares the marker there, where a search of the
// bytes would test every position again for every marker. The pass tests 32
// or 16 bytes at a time where the processor allows.
//
// The searches give exactly what text::find gives over the same views; a
// view that is not part of the indexed text is searched byte by byte.

#include "reading/PageMarkers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace tabulon {

class PageIndex {
public:
    PageIndex() = default;
    explicit PageIndex(std::string_view text) { build(text); }

    // Indexes `text`, which must outlive the index; the storage of an
    // earlier text is reused.
    void build(std::string_view text);

    std::string_view text() const { return text_; }
    bool covers(std::string_view part) const
    {
        return part.data() >= text_.data() && part.data() + part.size() <= text_.data() + text_.size();
    }

    // The first occurrence of `marker` in `part` at or after `from`, as
    // text::find(part, marker, from) gives it.
    std::size_t find(std::string_view part, const markers::Marker& marker, std::size_t from = 0) const;

    // The first `stop` at or after `stopFrom` in `part`, noting on the way
    // the first of each of `seek` at or after `from` (from <= stopFrom).
    // A sought marker that ends before the stop is always noted; one that
    // ends later may be noted or not.
    text::Sighting findNoting(std::string_view part, std::size_t from, std::size_t stopFrom,
                              const markers::Marker& stop, const markers::Marker& seek0,
                              const markers::Marker& seek1) const;

    // True when `part` holds a CR or an LF.
    bool hasLineBreak(std::string_view part) const;
    // Where the first CR or LF at or after `from` stands in the text; npos
    // when none does.
    std::size_t nextLineBreak(std::size_t from) const;

private:
    // Where the first `marker` starts in [begin, end) of the text, searched
    // by its anchor's positions in `map`.
    std::size_t findBy(const std::uint64_t* map, std::size_t begin, std::size_t end,
                       const markers::Marker& marker) const;

    std::string_view text_;
    // One bit per byte of the text, 64 to a word, set for the rare bytes.
    std::unique_ptr<std::uint64_t[]> rare_;
    std::size_t capacity_ = 0;
};

}  // namespace tabulon
