/*
 * Looks up a run's counts by key, with an empty string for a missing one, and turns such a text
 * into an int or throws a RunError.
 */
#include "competitions/RunInput.h"

#include "common/Convert.h"

namespace tabulon {

std::string RunInput::count(const std::string& key) const
{
    const auto it = counts.find(key);
    return it == counts.end() ? std::string() : it->second;
}

int countValue(const std::string& text, const std::string& fieldName)
{
    const auto value = parseWholeNumber(text);
    if (!value)
        throw RunError("Поле \"" + fieldName + "\": \"" + text + "\" не является целым числом.");
    return *value;
}

}  // namespace tabulon
