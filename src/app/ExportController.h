#pragma once
// The exports of a run: "Открыть" (a fresh file, opened) and "Сохранить и
// открыть" (the save dialog first), the Blitz export counter, and what
// follows the outcome: the restart, or the results kept where no program
// took the file or a second Blitz export is to come.

// The export's headers bring in more of the standard library than the
// meta-object compiler reads; it needs none of them here.
#ifndef Q_MOC_RUN
#include "export/Exports.h"
#endif

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace tabulon {

struct Competition;
struct RunInput;
struct RunState;
struct WindowServices;
class RunHost;
class SiteAddresses;

class ExportController : public QObject {
    Q_OBJECT
public:
    // How an export ended.
    enum class Outcome {
        Failed,         // nothing written over an older file (told)
        NotOpened,      // written, but no program took it (told, with its folder)
        SecondToCome,   // the first Blitz export: the link may change for the second
        Done,           // written and opened (or the table saved): the restart follows
        TableNotOpened  // "Открыть" on the Pentathlon table only says to save it
    };

    ExportController(WindowServices& services, SiteAddresses& addresses, QWidget* window);

    // The run the exports are of.
    void setRun(const Competition* competition, const RunState* state, RunInput* input, RunHost* host);
    int blitzExportCounter() const { return blitzCounter_.value(); }

    // "Открыть" (save false) or "Сохранить и открыть". `proposed` is the
    // save dialog's proposal, `typedLink` the link typed after a first Blitz
    // export.
    void exportResults(bool save, const QString& proposed, const QString& typedLink);

signals:
    // The export is under way: its buttons go until the outcome is known.
    void started();
    void ended(Outcome outcome);

private:
    void finish(const QString& written, bool opened);

    WindowServices& services_;
    SiteAddresses& addresses_;
    QWidget* window_;
    const Competition* competition_ = nullptr;
    const RunState* state_ = nullptr;
    RunInput* input_ = nullptr;
    RunHost* host_ = nullptr;
    BlitzExportCounter blitzCounter_;
    bool exporting_ = false;  // between an export's start and its outcome
};

}  // namespace tabulon
