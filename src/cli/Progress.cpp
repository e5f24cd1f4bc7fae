#include "cli/Progress.h"

#include "common/Utf8.h"

namespace tabulon::cli {

void ProgressLine::show(const std::string& text)
{
    if (!out_)
        return;
    // Padded over the longer text before it: a carriage return alone would
    // leave its tail standing. Columns are code points, as every text here
    // is Cyrillic, Latin or digits.
    const std::size_t columns = utf8::length(text);
    *out_ << '\r' << text;
    if (columns < columns_)
        *out_ << std::string(columns_ - columns, ' ');
    out_->flush();
    columns_ = columns;
}

void ProgressLine::clear()
{
    if (!out_ || columns_ == 0)
        return;
    *out_ << '\r' << std::string(columns_, ' ') << '\r';
    out_->flush();
    columns_ = 0;
}

std::string racesReadText(int read, int total)
{
    return "Прочитано заездов: " + std::to_string(read) + "/" + std::to_string(total);
}

std::string profilesFetchedText(std::size_t fetched, std::size_t total)
{
    return "Загружено профилей: " + std::to_string(fetched) + "/" + std::to_string(total);
}

}  // namespace tabulon::cli
