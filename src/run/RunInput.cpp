/*
 * Turns typed field texts into checked numbers and lays this run's choices over the settings
 * file's values. Texts stay as typed until a number is needed: countValue goes through fieldNumber
 * before it tests the range, so either failure ends the run with a RunError that quotes the field
 * and its text.
 */
#include "run/RunInput.h"

#include "common/Convert.h"
#include "common/Utf8.h"

namespace tabulon {

std::string RunInput::count(const std::string& key) const
{
    // A key that was never set reads as an empty text and is not added to the map.
    const auto it = counts.find(key);
    return it == counts.end() ? std::string() : it->second;
}

OutputSettings RunInput::outputSettings(OutputSection section) const
{
    OutputSettings out = readOutputSettings(settings, section);
    // Key "3" sets columns[2]; "0", "11" or an unknown word changes nothing.
    for (const auto& [key, on] : options) {
        if (key == "delete")
            out.deleteZero = on;
        else if (key == "normal")
            out.normalMileage = on;
        else if (key == "no_error")
            out.noErrorMileage = on;
        else if (key == "summ")
            out.totalMileage = on;
        else if (const auto n = parseWholeNumber(key); n && *n >= 1 && *n <= 10)
            out.columns[static_cast<std::size_t>(*n - 1)] = on;
    }
    if (speedLimit)
        out.speedLimit = *speedLimit;
    return out;
}

int fieldNumber(const std::string& text, const std::string& fieldName)
{
    const auto value = parseWholeNumber(text);
    if (!value)
        throw RunError("Поле \"" + fieldName + "\": \"" + utf8::echoed(text) + "\" не является целым числом.");
    return *value;
}

int countValue(const std::string& text, const std::string& fieldName)
{
    const int value = fieldNumber(text, fieldName);
    if (value < kMinRaceCount || value > kMaxRaceCount)
        throw RunError("Поле \"" + fieldName + "\": \"" + utf8::echoed(text) + "\" вне диапазона от " +
                       std::to_string(kMinRaceCount) + " до " + std::to_string(kMaxRaceCount) + ".");
    return value;
}

}  // namespace tabulon
