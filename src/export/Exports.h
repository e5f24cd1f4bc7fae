#pragma once
// The two export buttons over the layouts: a workbook built in memory, saved
// as one file, with the export frame's progress around it.

#include "export/ExportCommon.h"
#include "export/Layouts.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// The save dialog of "Сохранить и открыть": the workbooks are Office Open XML.
inline constexpr const char* kSaveDialogFilter = "Книга Microsoft Excel (*.xlsx)";
inline constexpr const char* kSaveDialogExtension = "xlsx";
// "Открыть" on the Pentathlon tab writes nothing.
inline constexpr const char* kPentathlonOpenMessage = "Воспользуйтесь кнопкой \"Сохранить и открыть\"";

// What an export button did: nothing to say, or why the file was not written.
struct ExportResult {
    bool ok = true;
    std::string error;
};

// A workbook layout: draws a run's results into the frame's workbook.
using WorkbookLayout = void (*)(exporting::ExportFrame& frame, const RunState& state, const RunInput& input);

// Builds the workbook with `layout` inside the export frame and saves it as
// `target` (written beside it and renamed over it). On failure nothing is
// renamed, the frame stays open (no last log line) and the result says why.
ExportResult saveFramedWorkbook(WorkbookLayout layout, const RunState& state, const RunInput& input, RunHost& host,
                                const std::filesystem::path& target);

// A fresh file name for "Открыть": the user's cache folder, Tabulon,
// `stem` with the date and time and a number when taken, ".xlsx". The folder
// is created.
std::filesystem::path freshOpenPath(std::string_view stem);

// Removes the files freshOpenPath made (its names only, never anything else
// in the folder) that were last written more than `maxAge` ago; the
// application that opened them has long read them. Returns how many went.
// `stems` are the names freshOpenPath was given (the competitions' names).
int removeStaleOpenFiles(const std::vector<std::string_view>& stems, std::chrono::seconds maxAge);

// The Blitz workbook's export rule: the forum link of the second export is
// the one typed into the field; the second export restarts the program.
class BlitzExportCounter {
public:
    int value() const { return counter_; }
    // The forum link the next export uses: the run's for the first, the
    // field's from the second on.
    std::string forumLink(const std::string& runLink, const std::string& fieldText) const
    {
        return counter_ >= 2 ? fieldText : runLink;
    }
    // After a completed export: true when the program restarts now. An
    // export that stayed in the window (nothing could open its file) is
    // followed by one that restarts.
    bool completed()
    {
        const bool restart = counter_ >= 2;
        ++counter_;
        return restart;
    }

private:
    int counter_ = 1;
};

// Writes the Blitz workbook (no frame, no progress lines but what the file's
// limits cut) with `forumLink`.
ExportResult saveBlitzWorkbook(const RunState& state, const RunInput& input, const std::string& forumLink,
                               RunHost& host, const std::filesystem::path& target);

// The save functions of the registry: a framed workbook per layout, the
// Blitz workbook, the Pentathlon table.
template <WorkbookLayout layout>
ExportResult saveFramed(const RunState& state, const RunInput& input, RunHost& host,
                        const std::filesystem::path& target)
{
    return saveFramedWorkbook(layout, state, input, host, target);
}
// The workbook an export would write, built by the same layout and kept in
// memory: no file, no progress lines, no gauge. Throws what the layout throws.
std::unique_ptr<book::Workbook> buildFramedWorkbook(WorkbookLayout layout, const RunState& state,
                                                    const RunInput& input);

// The build functions of the registry, beside the save functions: the
// workbook a save would write; for Pentathlon, one sheet holding the table
// file's rows.
template <WorkbookLayout layout>
std::unique_ptr<book::Workbook> buildFramed(const RunState& state, const RunInput& input)
{
    return buildFramedWorkbook(layout, state, input);
}
std::unique_ptr<book::Workbook> buildBlitz(const RunState& state, const RunInput& input);
std::unique_ptr<book::Workbook> buildPentathlon(const RunState& state, const RunInput& input);

ExportResult saveBlitz(const RunState& state, const RunInput& input, RunHost& host,
                       const std::filesystem::path& target);
ExportResult savePentathlon(const RunState& state, const RunInput& input, RunHost& host,
                            const std::filesystem::path& target);

}  // namespace tabulon
