#include "run/RaceFiles.h"

#include "common/FileIo.h"
#include "common/Utf8.h"
#include "run/RunInput.h"

#include <utility>
#include <vector>

namespace tabulon {

namespace fs = std::filesystem;

RaceFiles::RaceFiles(const fs::path& pickedFile)
{
    std::error_code ec;
    fs::path full = fs::absolute(pickedFile, ec);
    if (ec)
        full = pickedFile;
    picked_ = full.lexically_normal();
    folder_ = picked_.parent_path();
    extension_ = pathText(picked_.extension());
}

std::string RaceFiles::fileName(int race) const
{
    return std::to_string(race) + extension_;
}

fs::path RaceFiles::file(int race) const
{
    return folder_ / fs::u8path(fileName(race));
}

std::string RaceFiles::pickedPathText() const
{
    return pathText(picked_);
}

int RaceFiles::raceOf(const fs::path& candidate, int count) const
{
    for (int n = 1; n <= count; ++n)
        if (isSameFile(candidate, file(n)))
            return n;
    return 0;
}

int RaceFiles::read(int count, const char* missingEnding, RunHost& host, const Handlers& handlers,
                    EncodingNotice notice) const
{
    int read = 0;
    std::string notUtf8;    // "3.html, 5.html"
    std::string noRecords;  // pages that are UTF-8 and gave no record
    std::string page;       // one buffer for every page of the series
    for (int n = 1; n <= count; ++n) {
        host.log(kLogPass + std::to_string(n));
        const fs::path path = file(n);
        const std::string name = fileName(n);
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            std::vector<std::string> lines = {
                "Выбрано " + std::to_string(count) + " заездов, но файлов только " + std::to_string(n - 1) +
                    missingEnding,
                kMissingFile + name + ".",
            };
            // Something by that name that is no file to read (a folder, a
            // pipe, a link leading nowhere) is named: it is not simply
            // missing.
            std::error_code there;
            if (fs::symlink_status(path, there).type() != fs::file_type::not_found && !there)
                lines.push_back(name + kNotRegularEnding);
            host.messageLines(lines);
            break;
        }
        host.log(kLogNaming);
        if (handlers.writeHeaders)
            handlers.writeHeaders(n);
        host.log(kLogChecking + name);
        const std::string* kept = handlers.keptPage ? handlers.keptPage(n) : nullptr;
        if (!kept) {
            FileError error;
            if (!readWholeFile(path, page, &error))
                throw RunError(error.message);
        }
        host.log(kLogFilling);
        // The parser reads the page with its line breaks as saved; a kept
        // page was checked when it was read.
        bool utf8Page = true;
        if (!kept && !utf8::isValid(page)) {
            notUtf8 += (notUtf8.empty() ? "" : ", ") + name;
            page.clear();
            utf8Page = false;
        }
        // A page already named as not UTF-8 is not named again for its
        // missing records.
        if (handlers.placeRecords && handlers.placeRecords(n, kept ? *kept : page) == 0 && utf8Page)
            noRecords += (noRecords.empty() ? "" : ", ") + name;
        // A page taken away leaves the buffer empty; one left there is
        // overwritten by the next read without being cleared first.
        if (!kept && handlers.keepPage)
            handlers.keepPage(n, std::move(page));
        host.setGauge(n);
        read = n;
    }
    if (notice == EncodingNotice::Give) {
        if (!notUtf8.empty())
            host.message(kNotUtf8Pages + notUtf8 + ".");
        if (!noRecords.empty())
            host.message(kNoResultPages + noRecords + ".");
    }
    return read;
}

}  // namespace tabulon
