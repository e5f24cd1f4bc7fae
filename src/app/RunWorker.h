#pragma once
// A competition run on a worker thread, and the workbook of its standings
// and the chart of its series built there once the run is over.

#include "export/SeriesChart.h"

#include <QString>
#include <QThread>

#include <memory>

namespace tabulon {

namespace book {
class Workbook;
}

class GuiHost;
struct Competition;
struct RunInput;
struct RunState;

// One competition run on a thread of its own; `runEnded` arrives on the
// window's thread (connected queued) with the error text, empty when the run
// completed.
class RunWorker : public QThread {
    Q_OBJECT
public:
    RunWorker(const Competition& competition, const RunInput& input, GuiHost& host, RunState& state,
              QObject* parent = nullptr);
    ~RunWorker() override;

    // The workbook of the run's standings, built once the run is over; null
    // when the run failed or its layout refused the results.
    std::unique_ptr<book::Workbook> takeWorkbook();
    // The chart of the series; empty when the run failed.
    SeriesChart takeChart() { return std::move(chart_); }

signals:
    void runEnded(const QString& error);

protected:
    void run() override;

private:
    const Competition& competition_;
    const RunInput& input_;
    GuiHost& host_;
    RunState& state_;
    std::unique_ptr<book::Workbook> workbook_;
    SeriesChart chart_;
};

}  // namespace tabulon
