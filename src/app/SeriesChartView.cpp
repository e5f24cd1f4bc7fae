/*
 * Draws the chart of a series beside a list where players are ticked in or out. setChart stores
 * the data, fills the list and calls redraw, which builds everything anew as lines or as stacked
 * bars; a changed tick leads to redraw as well. A player's position in data_.lines is also the row
 * in the list, the index in averages_ and the source of colour and marker, so these must stay in
 * step. Hovering or choosing a player goes through showAverage, which switches the visibility of
 * lines already drawn.
 */
#include "app/SeriesChartView.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace tabulon {

namespace {

// Okabe and Ito's eight colours, told apart with any colour vision (their
// black a shade lighter: the chart's theme takes pure black for "no colour
// set"); the yellow last, as it reads least on white.
const QColor kPalette[] = {QColor(0x00, 0x72, 0xB2), QColor(0xD5, 0x5E, 0x00), QColor(0x00, 0x9E, 0x73),
                           QColor(0xCC, 0x79, 0xA7), QColor(0x56, 0xB4, 0xE9), QColor(0xE6, 0x9F, 0x00),
                           QColor(0x22, 0x22, 0x22), QColor(0xF0, 0xE4, 0x42)};
// Must equal the number of colours in kPalette: it is the modulus in colourOf and gives fillList
// the index of the last colour.
constexpr int kPaletteSize = 8;
// The number of shapes that the switch in markerOf draws, its default included.
constexpr int kShapes = 5;
constexpr int kMarkerSize = 11;
constexpr int kMaxTicks = 12;
// Compared with "more than", so five bars keep level labels and the sixth slants them.
constexpr int kSlantedFrom = 5;
// In races, not pixels.
constexpr double kRaceMargin = 0.25;

// Colours repeat from the ninth player on: position 8 has the colour of position 0.
QColor colourOf(int position)
{
    return kPalette[position % kPaletteSize];
}

// A marker of its own for each player: circle, square, triangle, diamond,
// triangle down, in turn with the colours so that no two of the first forty
// look alike.
QImage markerOf(int position)
{
    const qreal ratio = 2;  // drawn sharp on a doubled picture too
    // The picture has 22 by 22 pixels. The ratio set on it before the painter starts lets the
    // drawing below count in the 11 units of kMarkerSize.
    QImage image(QSize(kMarkerSize, kMarkerSize) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds whatever was in memory, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(colourOf(position));
    const QRectF box(1, 1, kMarkerSize - 2, kMarkerSize - 2);
    QPainterPath path;
    // The added position / 8 shifts the shape each time the colours start over. Positions 0 and 8
    // share a colour, but 0 gives shape 0, a circle, and 8 + 1 = 9 gives shape 4, the triangle
    // pointing down.
    switch ((position + position / kPaletteSize) % kShapes) {
    case 0: path.addEllipse(box); break;
    case 1: path.addRect(box.adjusted(0.5, 0.5, -0.5, -0.5)); break;
    case 2:
        path.moveTo(box.center().x(), box.top());
        path.lineTo(box.bottomRight());
        path.lineTo(box.bottomLeft());
        break;
    case 3:
        path.moveTo(box.center().x(), box.top());
        path.lineTo(box.right(), box.center().y());
        path.lineTo(box.center().x(), box.bottom());
        path.lineTo(box.left(), box.center().y());
        break;
    default:
        path.moveTo(box.topLeft());
        path.lineTo(box.topRight());
        path.lineTo(box.center().x(), box.bottom());
        break;
    }
    // Draws the last side of the outline, which the lineTo calls leave open.
    path.closeSubpath();
    painter.drawPath(path);
    return image;
}

QString nickOf(const ChartLine& line)
{
    return QString::fromStdString(line.nick);
}

// The horizontal axis: the races as the pages are numbered, a tick on each
// while they are few.
QValueAxis* raceAxis(const std::vector<int>& races)
{
    auto* axis = new QValueAxis;
    axis->setTitleText(QStringLiteral("Заезд"));
    axis->setLabelFormat(QStringLiteral("%d"));
    // Takes the ends of the list as the lowest and highest race, so the races have to come in
    // ascending order. Without races the axis is drawn around 1.
    const int first = races.empty() ? 1 : races.front();
    const int last = races.empty() ? 1 : races.back();
    // A little room at both ends, so the markers on the first and last race
    // are not cut in half.
    axis->setRange(first - kRaceMargin, last + kRaceMargin);
    // Ticks counted from the first race fall on whole race numbers, though the range itself starts
    // a quarter before it.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(first);
    // Rounded up to keep within kMaxTicks: races 1 to 30 give 29 / 11 = 2.64, so a tick every 3
    // races, ten in all. A single race gives 0, which is raised to 1.
    axis->setTickInterval(std::max(1, static_cast<int>(std::ceil((last - first) / double(kMaxTicks - 1)))));
    axis->setMinorTickCount(0);
    return axis;
}

// The range must not be empty, so a high at or below low becomes low + 1. For 0 to 500 the room on
// top makes it 520, and applyNiceNumbers, which works on the range already set, then widens it to
// round ends.
QValueAxis* valueAxis(const QString& title, double low, double high)
{
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    if (high <= low)
        high = low + 1;
    // Room above the highest marker too.
    axis->setRange(low, high + (high - low) * 0.04);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

}  // namespace

SeriesChartView::SeriesChartView(QWidget* parent)
    : QWidget(parent), chart_(new QChart), chartView_(new QChartView(chart_)), playerList_(new QListWidget),
      saveButton_(new QPushButton(QStringLiteral("Сохранить как PNG"))),
      copyButton_(new QPushButton(QStringLiteral("Скопировать")))
{
    chartView_->setObjectName(QStringLiteral("chartView"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    // On the right, one nick a line, none of them cut short.
    chart_->legend()->setAlignment(Qt::AlignRight);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    playerList_->setObjectName(QStringLiteral("chartPlayerList"));
    playerList_->setToolTip(QStringLiteral("Отметьте игроков, которых показать на графике"));
    saveButton_->setObjectName(QStringLiteral("saveChartButton"));
    saveButton_->setToolTip(QStringLiteral("Сохранить график картинкой в папку серии"));
    copyButton_->setObjectName(QStringLiteral("copyChartButton"));
    copyButton_->setToolTip(QStringLiteral("Скопировать картинку графика в буфер обмена"));

    connect(playerList_, &QListWidget::itemChanged, this, [this] { redraw(); });
    // A position of -1 leaves the hover state as it is and just applies the newly chosen row.
    connect(playerList_, &QListWidget::currentRowChanged, this, [this] { showAverage(-1, false); });
    // The picture goes out with the signal; this widget writes no file itself.
    connect(saveButton_, &QPushButton::clicked, this, [this] { emit saveRequested(image()); });
    connect(copyButton_, &QPushButton::clicked, this, &SeriesChartView::copyImage);

    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(playerList_, 1);
    side->addWidget(saveButton_);
    side->addWidget(copyButton_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 4);
    row->addWidget(chartView_, 1);
    row->addLayout(side);
    playerList_->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
}

void SeriesChartView::setChart(SeriesChart chart)
{
    data_ = std::move(chart);
    // The list comes first, because the drawing methods look up an item for each line of the data.
    fillList();
    redraw();
}

void SeriesChartView::fillList()
{
    // Filling the list would otherwise emit itemChanged and start a redraw while later lines have
    // no item yet.
    const QSignalBlocker quiet(playerList_);
    playerList_->clear();
    for (std::size_t i = 0; i < data_.lines.size(); ++i) {
        auto* item = new QListWidgetItem(nickOf(data_.lines[i]), playerList_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(static_cast<int>(i) < kShownAtFirst ? Qt::Checked : Qt::Unchecked);
        // In the list the last palette colour, the yellow, gives way to a darker shade for the
        // nick's text; the chart keeps the yellow.
        item->setForeground(colourOf(static_cast<int>(i)) == kPalette[kPaletteSize - 1]
                                ? QColor(0x80, 0x70, 0x00)
                                : colourOf(static_cast<int>(i)));
    }
}

// Changing the tick emits itemChanged, and that redraws the chart. A position outside the list has
// no item and is ignored.
void SeriesChartView::setShown(int position, bool shown)
{
    if (QListWidgetItem* item = playerList_->item(position))
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
}

void SeriesChartView::redraw()
{
    // This deletes the series, so the pointers in lines_ and averages_ are dropped below before
    // anything uses them again.
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes())
        chart_->removeAxis(axis);
    lines_.clear();
    // One slot for each player, ticked or not; it stays null where no average is drawn.
    averages_.assign(data_.lines.size(), nullptr);
    hovered_ = -1;
    if (data_.kind == ChartKind::BestSpeed)
        drawBars();
    else if (data_.kind != ChartKind::None)
        drawLines();
}

void SeriesChartView::drawLines()
{
    chart_->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    const bool points = data_.kind == ChartKind::PointsAddedUp;
    // Points are always measured from 0. For speeds the start is far above the values, so that the
    // first one drawn replaces it.
    double low = points ? 0 : 1e9;
    double high = 0;
    std::vector<QLineSeries*> all;
    for (std::size_t i = 0; i < data_.lines.size(); ++i) {
        const int position = static_cast<int>(i);
        if (playerList_->item(position)->checkState() != Qt::Checked)
            continue;
        const ChartLine& line = data_.lines[i];
        auto* series = new QLineSeries;
        series->setName(nickOf(line));
        series->setColor(colourOf(position));
        series->setLightMarker(markerOf(position));
        series->setMarkerSize(kMarkerSize);
        // Stops at the shorter of values and races. A race without a value adds no point, so the
        // line runs straight over the gap: 300, none, 320 in races 1 to 3 gives the points (1,
        // 300) and (3, 320).
        for (std::size_t r = 0; r < line.values.size() && r < data_.races.size(); ++r)
            if (const auto& value = line.values[r]) {
                series->append(data_.races[r], *value);
                low = std::min(low, *value);
                high = std::max(high, *value);
            }
        // The position is captured by value, as the loop variable is gone by the time of the
        // hover.
        connect(series, &QLineSeries::hovered, this,
                [this, position](const QPointF&, bool state) { showAverage(position, state); });
        lines_.push_back(series);
        all.push_back(series);
        // The player's average, dashed in the same colour, on hover or when
        // the player is the one chosen in the list.
        if (line.average && !data_.races.empty()) {
            auto* average = new QLineSeries;
            average->setName(nickOf(line) + QStringLiteral(" — ср.ск"));
            QPen pen(colourOf(position), 1.5, Qt::DashLine);
            average->setPen(pen);
            // Two points at the same height, at the first and last race of the series, even if the
            // player missed either.
            average->append(data_.races.front(), *line.average);
            average->append(data_.races.back(), *line.average);
            average->setVisible(false);
            averages_[i] = average;
            all.push_back(average);
        }
    }
    // No value was drawn, so low still has its starting value.
    if (low > high)
        low = 0;
    auto* x = raceAxis(data_.races);
    // Speeds start a tenth below the lowest one, so the differences between players fill more of
    // the height: 250 gives 225 before the axis is rounded.
    auto* y = valueAxis(points ? QStringLiteral("Очки") : QStringLiteral("Скорость, зн/мин"),
                        points ? 0 : std::floor(low * 0.9), high);
    // The axes, like each series, must belong to the chart before attachAxis can join them.
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);
    for (QLineSeries* series : all) {
        chart_->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // The legend makes its markers as series are added, so those of the averages can be hidden
    // only after that.
    for (QLineSeries* average : averages_)
        if (average)
            for (QLegendMarker* marker : chart_->legend()->markers(average))
                marker->setVisible(false);
    // The averages were created hidden; this shows that of the player still chosen in the list.
    showAverage(-1, false);
}

void SeriesChartView::drawBars()
{
    chart_->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
    // Each nick gets a value in both sets, one of them 0, so the stack shows a single bar in one
    // of two colours. A prize winner at 400 adds 400 here and 0 to the others.
    auto* prizes = new QBarSet(QStringLiteral("Призовые места"));
    auto* others = new QBarSet(QStringLiteral("Остальные"));
    prizes->setColor(kPalette[5]);
    others->setColor(kPalette[0]);
    QStringList nicks;
    double high = 0;
    for (std::size_t i = 0; i < data_.lines.size(); ++i) {
        if (playerList_->item(static_cast<int>(i))->checkState() != Qt::Checked)
            continue;
        // Bars use the first value of a line; a missing one counts as 0 and keeps its nick on the
        // axis.
        const double speed = data_.lines[i].values.empty() ? 0 : data_.lines[i].values[0].value_or(0);
        // Goes by the place among all players, not among the ticked ones: unticking the winner
        // does not move the others up.
        const bool prize = static_cast<int>(i) < data_.prizePlaces;
        // The place in front of a prize winner's nick marks it too.
        nicks << (prize ? QStringLiteral("%1. ").arg(i + 1) : QString()) + nickOf(data_.lines[i]);
        *prizes << (prize ? speed : 0);
        *others << (prize ? 0 : speed);
        high = std::max(high, speed);
    }
    auto* series = new QStackedBarSeries;
    series->append(prizes);
    series->append(others);
    auto* x = new QBarCategoryAxis;
    x->append(nicks);
    // Slanted, the nicks of a long row of bars are read whole.
    if (nicks.size() > kSlantedFrom)
        x->setLabelsAngle(-40);
    auto* y = valueAxis(QStringLiteral("Скорость, зн/мин"), 0, high);
    chart_->addSeries(series);
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

void SeriesChartView::showAverage(int position, bool hovered)
{
    if (hovered)
        hovered_ = position;
    else if (position == hovered_)
        hovered_ = -1;
    // Without a chosen row this is -1, which matches no player.
    const int chosen = playerList_->currentRow();
    for (std::size_t i = 0; i < averages_.size(); ++i)
        if (averages_[i])
            averages_[i]->setVisible(static_cast<int>(i) == hovered_ || static_cast<int>(i) == chosen);
}

QImage SeriesChartView::image(qreal scale) const
{
    // The scene drawn anew at the larger size, not the screen's pixels
    // blown up.
    const qreal ratio = devicePixelRatioF() * scale;
    // A viewport of 800 by 500 on a screen of ratio 1, at scale 2, makes a picture of 1600 by 1000
    // pixels.
    QImage picture(chartView_->viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The part of the scene now visible in the view, which render then fits into the whole
    // picture.
    const QRectF shown = chartView_->mapToScene(chartView_->viewport()->rect()).boundingRect();
    chartView_->scene()->render(&painter, QRectF(picture.rect()), shown);
    return picture;
}

void SeriesChartView::copyImage()
{
    QGuiApplication::clipboard()->setImage(image());
}

}  // namespace tabulon
