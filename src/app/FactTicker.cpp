#include "app/FactTicker.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QRandomGenerator>
#include <QTimer>

#include <array>
#include <cmath>

// The list lives in a static library; an explicit reference keeps the
// linker from dropping its registration.
static void initFactsResource()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(facts);
        return true;
    }();
    (void)done;
}

namespace tabulon {

namespace {

constexpr int kCaptionLimit = 100;
constexpr int kCaptionHead = 80;

// The ticker's own grey, the classic 50 % grey of the bottom bar.
const QColor kTickerGrey(128, 128, 128);

QColor colourFromValue(int value)
{
    // Colour values keep red in the lowest byte; the top byte carries no
    // colour.
    const auto v = static_cast<quint32>(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The link's text against the bar: the least contrast ratio that reads
// well, and the room kept around the text for the focus frame.
constexpr double kLeastContrast = 4.5;
constexpr int kFocusGapX = 3;
constexpr int kFocusGapY = 1;

// Relative luminance of a screen colour, channels taken as sRGB.
double relativeLuminance(const QColor& colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

bool readable(const QColor& colour, const QColor& background)
{
    return contrastRatio(colour, background) >= kLeastContrast;
}

// The colour of `colour`'s hue and saturation at `lightness`, in whole
// channel values as the label paints it.
QColor atLightness(const QColor& colour, double lightness)
{
    const QColor hsl = colour.toHsl();
    const QColor rgb = QColor::fromHslF(qMax(0.0f, hsl.hslHueF()), hsl.hslSaturationF(), float(lightness)).toRgb();
    return QColor(rgb.red(), rgb.green(), rgb.blue());
}

// `colour` where it reads on `background`; otherwise the nearest colour of
// its hue that does, found by stepping the lightness away from its own in
// both directions at once. Black or white ends each direction, and one of
// the two reads on any background.
QColor readableOn(const QColor& colour, const QColor& background)
{
    if (readable(colour, background))
        return colour;
    // Where both directions read at the same distance, away from the bar's
    // own lightness.
    const bool darkerFirst = contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background);
    const double lightness = colour.toHsl().lightnessF();
    for (int step = 1; step <= 255; ++step) {
        const double darker = lightness - step / 255.0;
        const double lighter = lightness + step / 255.0;
        for (const double l : darkerFirst ? std::array{darker, lighter} : std::array{lighter, darker}) {
            if (l < 0.0 || l > 1.0)
                continue;
            const QColor candidate = atLightness(colour, l);
            if (readable(candidate, background))
                return candidate;
        }
    }
    return darkerFirst ? QColor(Qt::black) : QColor(Qt::white);
}

// A colour one step of one channel off `colour`, too small to see but
// enough to show the link is alive, that still reads on `background`
// (without a background, red's lowest bit flipped). `colour` itself when
// no such step reads.
QColor stepAside(const QColor& colour, const QColor& background)
{
    const int rgb[] = {colour.red(), colour.green(), colour.blue()};
    for (const int offset : {0, -1, +1}) {
        for (int channel = 0; channel < 3; ++channel) {
            int moved[] = {rgb[0], rgb[1], rgb[2]};
            moved[channel] = offset == 0 ? moved[channel] ^ 1 : moved[channel] + offset;
            if (moved[channel] < 0 || moved[channel] > 255)
                continue;
            const QColor candidate(moved[0], moved[1], moved[2]);
            if (!background.isValid() || readable(candidate, background))
                return candidate;
        }
    }
    return colour;
}

// What shows behind `widget`: the colour of the nearest widget up the tree
// that paints its own background (the bottom bar, for the link).
QColor backgroundBehind(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    }
    return widget->palette().color(widget->backgroundRole());
}

}  // namespace

QStringList loadFacts()
{
    initFactsResource();
    static const QStringList facts = [] {
        QStringList lines;
        QFile file(QStringLiteral(":/facts/facts.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        const QString text = QString::fromUtf8(file.readAll());
        for (QString line : text.split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            // A blank line is no fact: it would only show an empty bar.
            if (!line.isEmpty())
                lines.append(line);
        }
        return lines;
    }();
    return facts;
}

QString tickerCaption(const QString& fact)
{
    if (fact.size() > kCaptionLimit)
        return QStringLiteral("   ") + fact.left(kCaptionHead) + QStringLiteral("...");
    return fact;
}

FactTicker::FactTicker(QLabel* label, QWidget* dialogParent, QObject* parent)
    : QObject(parent), label_(label), dialogParent_(dialogParent), timer_(new QTimer(this)), facts_(loadFacts()),
      random_([](int bound) { return int(QRandomGenerator::global()->bounded(bound)); })
{
    label_->setTextFormat(Qt::PlainText);
    label_->setToolTip(QStringLiteral("Читать дальше"));
    label_->setCursor(Qt::PointingHandCursor);
    setTextColour(label_, kTickerGrey);
    label_->installEventFilter(this);

    timer_->setObjectName(QStringLiteral("factTimer"));
    timer_->setInterval(kIntervalMs);
    connect(timer_, &QTimer::timeout, this, &FactTicker::tick);
    timer_->start();
}

void FactTicker::setRandomSource(std::function<int(int bound)> next)
{
    random_ = std::move(next);
}

void FactTicker::setLinkLabel(QLabel* link)
{
    if (link_)
        link_->removeEventFilter(this);
    link_ = link;
    if (!link_)
        return;
    // Room for the focus frame, kept whether or not the link has focus, so
    // that nothing on the bar moves when focus comes and goes.
    link_->setContentsMargins(kFocusGapX, kFocusGapY, kFocusGapX, kFocusGapY);
    link_->installEventFilter(this);
    linkColour_ = readableOn(link_->palette().color(QPalette::WindowText), backgroundBehind(link_));
    if (linkColour_ != link_->palette().color(QPalette::WindowText))
        setTextColour(link_, linkColour_);
}

QString FactTicker::currentFact() const
{
    return current_;
}

int FactTicker::draw(int bound)
{
    if (bound <= 0)
        return 0;
    const int value = random_ ? random_(bound) : 0;
    return qBound(0, value, bound - 1);
}

QString FactTicker::drawFact()
{
    // The index is drawn from the list as it is: a range wider than the list
    // would show an empty bar for a whole period now and then.
    if (facts_.isEmpty())
        return QString();
    return facts_.at(draw(int(facts_.size())));
}

void FactTicker::showFact(const QString& fact)
{
    current_ = fact;
    label_->setText(tickerCaption(fact));
}

void FactTicker::showFirst()
{
    showFact(drawFact());
}

void FactTicker::tick()
{
    showFact(drawFact());

    // A drawn colour too close to the bar's is brought to the nearest one of
    // its hue that reads on it.
    const QColor background = link_ ? backgroundBehind(link_) : QColor();
    QColor colour = colourFromValue(draw(kColourBound));
    if (link_)
        colour = readableOn(colour, background);
    // A repeated colour would leave the link looking frozen for a period; one
    // step of one channel is invisible yet keeps it moving.
    if (colour == linkColour_)
        colour = stepAside(colour, background);
    linkColour_ = colour;
    if (link_)
        setTextColour(link_, colour);
    emit linkColourChanged(colour);
}

void FactTicker::showWholeFact()
{
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), current_, QMessageBox::Ok,
                    dialogParent_);
    box.setObjectName(QStringLiteral("factMessage"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool FactTicker::eventFilter(QObject* watched, QEvent* event)
{
    if (link_ && watched == link_) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: link_->update(); break;
        case QEvent::Paint:
            // Drawn before the label's own painting, in the margin around
            // its text, in the text's colour that reads on the bar.
            if (link_->hasFocus()) {
                // Four strips one pixel wide rather than an outline, so
                // that every scale draws all four edges alike.
                QPainter painter(link_);
                const QRect r = link_->rect();
                const QColor colour = link_->palette().color(QPalette::WindowText);
                for (const QRect& edge :
                     {QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
                      QRect(r.left(), r.top(), 1, r.height()), QRect(r.right(), r.top(), 1, r.height())})
                    painter.fillRect(edge, colour);
            }
            break;
        default: break;
        }
    }
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && label_->rect().contains(mouse->position().toPoint()))
            showWholeFact();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tabulon
