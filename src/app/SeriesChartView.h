#pragma once
// The "График" tab: the run's series as a chart (points added up race by
// race, speeds race by race, or the best speeds as bars), the players of
// the standings in a list beside it to tick in and out (the first ten to
// begin with), and the buttons that save the picture as PNG or copy it.
// Colours from a palette that colour-blind readers tell apart, with a marker
// shape of its own for each player on top.

#include "export/SeriesChart.h"

#include <QImage>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QLineSeries;
class QListWidget;
class QPushButton;

namespace tabulon {

class SeriesChartView : public QWidget {
    Q_OBJECT
public:
    // The players ticked when a chart comes.
    static constexpr int kShownAtFirst = 10;

    explicit SeriesChartView(QWidget* parent = nullptr);

    void setChart(SeriesChart chart);
    const SeriesChart& data() const { return data_; }
    QChart* chart() const { return chart_; }
    QChartView* chartView() const { return chartView_; }
    QListWidget* playerList() const { return playerList_; }
    // The line of each shown player (PointsAddedUp, SpeedByRace), in the
    // order of the standings.
    const std::vector<QLineSeries*>& playerLines() const { return lines_; }
    // Tick a player of the standings (by position) in or out.
    void setShown(int position, bool shown);

    // The chart at `scale` times its resolution on the screen.
    QImage image(qreal scale = 2) const;

signals:
    // "Сохранить как PNG": the picture at twice the screen's resolution.
    void saveRequested(const QImage& image);

public slots:
    // "Скопировать": the same picture to the clipboard.
    void copyImage();

private:
    void redraw();
    void drawLines();
    void drawBars();
    void showAverage(int position, bool hovered);
    void fillList();

    SeriesChart data_;
    QChart* chart_;
    QChartView* chartView_;
    QListWidget* playerList_;
    QPushButton* saveButton_;
    QPushButton* copyButton_;
    std::vector<QLineSeries*> lines_;
    std::vector<QLineSeries*> averages_;  // by position in the standings; null where not drawn
    int hovered_ = -1;
};

}  // namespace tabulon
