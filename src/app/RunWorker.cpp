#include "app/RunWorker.h"

#include "app/GuiHost.h"
#include "export/Workbook.h"
#include "registry/Competition.h"

#include <exception>

namespace tabulon {

RunWorker::RunWorker(const Competition& competition, const RunInput& input, GuiHost& host, RunState& state,
                     QObject* parent)
    : QThread(parent), competition_(competition), input_(input), host_(host), state_(state)
{
}

RunWorker::~RunWorker() = default;

std::unique_ptr<book::Workbook> RunWorker::takeWorkbook()
{
    return std::move(workbook_);
}

void RunWorker::run()
{
    QString error;
    try {
        competition_.run(input_, host_, state_);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        if (error.isEmpty())
            error = QStringLiteral("Ошибка");
    }
    // The standings view draws the workbook the export would write; built
    // here, it costs the window's thread nothing.
    if (error.isEmpty() && competition_.buildWorkbook) {
        try {
            workbook_ = competition_.buildWorkbook(state_, input_);
        } catch (const std::exception&) {
            workbook_.reset();  // the grid is shown instead; the export will say why
        }
    }
    if (error.isEmpty() && competition_.chart) {
        try {
            chart_ = competition_.chart(state_, input_, workbook_.get());
        } catch (const std::exception&) {
            chart_ = {};  // no chart rather than no results
        }
    }
    emit runEnded(error);
}

}  // namespace tabulon
