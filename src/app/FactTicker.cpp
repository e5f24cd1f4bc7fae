#include "app/FactTicker.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QRandomGenerator>
#include <QTimer>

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
    link_ = link;
    if (link_)
        linkColour_ = link_->palette().color(QPalette::WindowText);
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

    QColor colour = colourFromValue(draw(kColourBound));
    // A repeated draw would leave the link looking frozen for a period; one
    // step of red is invisible yet keeps it moving.
    if (colour == linkColour_)
        colour.setRed(colour.red() ^ 1);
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
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && label_->rect().contains(mouse->position().toPoint()))
            showWholeFact();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tabulon
