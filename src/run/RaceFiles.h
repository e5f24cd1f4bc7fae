#pragma once
// The numbered race files of a series and the loop that reads them: 1, 2, …
// with the picked file's extension in the picked file's folder.

#include "run/RunHost.h"

#include <filesystem>
#include <functional>
#include <string>

namespace tabulon {

// Endings of the message for a missing race file.
inline constexpr const char* kMissingEndingPlain = "!";
inline constexpr const char* kMissingEndingWarn = "! Расчеты будут неверны!";

// After the race file's name, the message for a race file that is there but
// is no regular file.
inline constexpr const char* kNotRegularEnding = " — не обычный файл";

// Opening of the message that names the pages read as empty.
inline constexpr const char* kNotUtf8Pages = "Страницы не в кодировке UTF-8 прочитаны пустыми: ";

// Opening of the line, after the missing-file message, that names the first
// race file not found; its name and "." follow.
inline constexpr const char* kMissingFile = "Не найден файл заезда: ";

// Opening of the message that names the pages that gave no player record.
inline constexpr const char* kNoResultPages = "Не найдено ни одного результата в файлах: ";

// Counts that add up to no race: nothing is read.
inline constexpr const char* kNoRaces = "Количество заездов равно нулю: читать нечего.";

class RaceFiles {
public:
    explicit RaceFiles(const std::filesystem::path& pickedFile);

    const std::string& extension() const { return extension_; }
    // Race n's file name, "n" and the extension: the file the loop reads and
    // the name every message and log line gives it.
    std::string fileName(int race) const;
    std::filesystem::path file(int race) const;
    // The picked file's full path, as the log shows it.
    std::string pickedPathText() const;

    struct Handlers {
        // Writes race n's column headers into row 0.
        std::function<void(int race)> writeHeaders;
        // Parses race n's page text and places its records; returns how many
        // it placed. The text is the page's UTF-8 with its line breaks as
        // saved (parseRacePage reads it as normalised), or empty for a page
        // that is not UTF-8.
        std::function<std::size_t(int race, const std::string& pageText)> placeRecords;
        // The page text of race n that an earlier pass over the same series
        // kept, or null to read the file. The file must still be there: a
        // missing one ends the loop as in any pass.
        std::function<const std::string*(int race)> keptPage;
        // Offers race n's page text, after placeRecords, for a later pass;
        // what the handler does not move away is the buffer of the next page.
        std::function<void(int race, std::string&& pageText)> keepPage;
    };

    // The race 1 … count whose file `candidate` is (the same file by any
    // path or link), or 0.
    int raceOf(const std::filesystem::path& candidate, int count) const;

    // Whether a pass tells the organiser about pages that are not UTF-8 or
    // gave no record: a second pass over the same files has nothing new to
    // say.
    enum class EncodingNotice { Give, Withhold };

    // Reads races 1 … count. A missing file ends the loop with the message
    // "Выбрано N заездов, но файлов только n - 1" + ending and a line naming
    // the file, in one box; the run goes on with the races read. One that is
    // there but is no regular file is missing too, and said to be no regular
    // file in a third line. Pages that are not UTF-8 read as empty, and one
    // message after the loop names them; another names the pages that gave
    // no record. Returns the number of races read.
    // A file that exists but cannot be read ends the run (RunError).
    int read(int count, const char* missingEnding, RunHost& host, const Handlers& handlers,
             EncodingNotice notice = EncodingNotice::Give) const;

private:
    std::filesystem::path folder_;
    std::filesystem::path picked_;
    std::string extension_;
};

// Log lines of the loop.
inline constexpr const char* kLogPickedFile = "Выбран файл ";
inline constexpr const char* kLogPass = "Проход номер: ";
inline constexpr const char* kLogNaming = "Именуем колонки";
inline constexpr const char* kLogChecking = "Проверяем существование файла ";
inline constexpr const char* kLogFilling = "Заполняем игроков";
inline constexpr const char* kLogFilled = "Закончили заполнять игроков";

}  // namespace tabulon
