#include "app/WindowSizing.h"

#include "widgets/Placement.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tabulon {

namespace {

constexpr int kTopPanelHeight = 65;
constexpr int kBottomBarHeight = 20;
constexpr int kMinClientWidth = 448;
constexpr int kResultsMinHeight = 193;
constexpr int kGridRowHeight = 16;

}  // namespace

WindowSizing::WindowSizing(QWidget& window, QWidget& topPanel, QWidget& bottomBar)
    : window_(window), topPanel_(topPanel), bottomBar_(bottomBar)
{
}

void WindowSizing::setUp(int layoutWidth, const StartSettings& start)
{
    layoutWidth_ = std::max(kMinClientWidth, layoutWidth);
    // These heights are the least; a larger font or scale takes more.
    bottomBar_.setFixedHeight(std::max(kBottomBarHeight, bottomBar_.sizeHint().height()));
    smallHeight_ = std::max(kTopPanelHeight, topPanel_.sizeHint().height()) + bottomBar_.height();
    // The results open at the size last given to them; a settings file from
    // before that was kept offers its window size, when that is usable.
    resultsSizeGiven_ = start.resultsWidth > 0 && start.resultsHeight > 0;
    resultsSize_ =
        resultsSizeGiven_ ? QSize(start.resultsWidth, start.resultsHeight) : QSize(start.width, start.height);
    // A window of fixed size cannot grow: no maximise button.
    window_.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    fitToScreen();
}

void WindowSizing::fitToScreen()
{
    const QScreen* s = window_.screen();
    const int width = std::max(std::min(layoutWidth_, availableClientWidth()), minClientWidth());
    // A tab's line that wraps makes the strip taller.
    smallHeight_ = std::max({kTopPanelHeight, topPanel_.sizeHint().height(), topPanel_.heightForWidth(width)}) +
                   bottomBar_.height();
    window_.setFixedSize(width, smallHeight_);
    if (s)
        window_.move(
            placement::keepInside(window_.pos(), placement::frameSize(&window_, &window_), s->availableGeometry()));
}

void WindowSizing::enlarge()
{
    window_.setMinimumSize(minClientWidth(), 0);
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window_.setWindowFlags(window_.windowFlags() | Qt::WindowMaximizeButtonHint);
    window_.resize(resultsSize());
    window_.show();
    if (const QScreen* s = window_.screen())
        window_.move(
            placement::keepInside(window_.pos(), placement::frameSize(&window_, &window_), s->availableGeometry()));
}

void WindowSizing::shrink()
{
    // The hidden results' minimum must leave the layout first, or the
    // window keeps their height.
    window_.layout()->activate();
    setClientSize(window_.width(), smallHeight_);
}

void WindowSizing::setClientSize(int w, int h)
{
    if (window_.minimumSize() == window_.maximumSize())
        window_.setFixedSize(w, h);
    else
        window_.resize(w, h);
}

bool WindowSizing::keepLimits(bool resultsShown, bool resultsVisible)
{
    int w = window_.width(), h = window_.height();
    if (w < minClientWidth())
        w = minClientWidth();
    if (resultsShown && h < kResultsMinHeight)
        h = kResultsMinHeight;
    if (w != window_.width() || h != window_.height()) {
        setClientSize(w, h);
        return true;
    }
    // The size the organiser gives the results is theirs for the next run.
    if (resultsShown && resultsVisible && window_.minimumSize() != window_.maximumSize()) {
        resultsSize_ = window_.size();
        resultsSizeGiven_ = true;
    }
    return false;
}

int WindowSizing::availableClientWidth() const
{
    const QScreen* s = window_.screen();
    if (!s)
        return QWIDGETSIZE_MAX;
    const int frame = window_.frameGeometry().width() - window_.geometry().width();  // 0 until framed
    return s->availableGeometry().width() - frame;
}

// 448 pixels where the screen has them; on a narrower screen (a large scale)
// what the layouts need at least.
int WindowSizing::minClientWidth() const
{
    const int needed = window_.layout() ? window_.layout()->minimumSize().width() : 0;
    return std::max(std::min(kMinClientWidth, availableClientWidth()), needed);
}

int WindowSizing::usableResultsHeight() const
{
    // The bars, a dozen rows of the table, the tabs over it and the forum
    // pane under it.
    const int line = window_.fontMetrics().height();
    return smallHeight_ + 12 * std::max(kGridRowHeight, line + 4) + 8 * line + 40;
}

QSize WindowSizing::resultsSize() const
{
    QSize size(std::max(minClientWidth(), resultsSize_.width()),
               std::max(usableResultsHeight(), resultsSize_.height()));
    if (const QScreen* s = window_.screen())
        size = size.boundedTo(s->availableGeometry().size());
    return size;
}

void WindowSizing::storeInto(WindowState& state) const
{
    if (resultsSizeGiven_) {
        state.resultsWidth = resultsSize_.width();
        state.resultsHeight = resultsSize_.height();
    }
}

}  // namespace tabulon
