#pragma once
// The progress a terminal shows while a run reads races and fetches
// profiles: one line, redrawn in place. Scripts read stderr through a pipe or
// a file, and there the line never appears, so they see the same text with
// or without it.

#include <ostream>
#include <string>

namespace tabulon::cli {

class ProgressLine {
public:
    // Null `out`: silent (stderr is no terminal, or --quiet).
    explicit ProgressLine(std::ostream* out) : out_(out) {}
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Draws `text` over what the line shows now.
    void show(const std::string& text);
    // Blanks the line and leaves the cursor at its start, so a message
    // written next starts on a clean line.
    void clear();

private:
    std::ostream* out_;
    std::size_t columns_ = 0;  // of the text on the line now
};

// "Прочитано заездов: n/N", "Загружено профилей: n/N".
std::string racesReadText(int read, int total);
std::string profilesFetchedText(std::size_t fetched, std::size_t total);

}  // namespace tabulon::cli
