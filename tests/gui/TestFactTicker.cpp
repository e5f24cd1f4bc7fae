// The fact ticker: the caption rule, the stored list, the random draws and
// the click that shows a whole fact.

#include "app/FactTicker.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <memory>

using tabulon::FactTicker;

namespace {

// A text of `length` characters whose every prefix is distinct, Cyrillic so
// that characters and bytes differ.
QString sampleText(int length)
{
    static const QString pattern = QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюя0123456789");
    QString text;
    while (text.size() < length)
        text += pattern;
    return text.left(length);
}

// Answers from a fixed queue and notes every bound it was asked with; an
// empty queue answers 0.
struct ScriptedRandom {
    std::deque<int> answers;
    QList<int> bounds;

    std::function<int(int)> source()
    {
        return [this](int bound) {
            bounds.append(bound);
            if (answers.empty())
                return 0;
            const int value = answers.front();
            answers.pop_front();
            return value;
        };
    }
};

// Contrast of two screen colours by the relative luminance of sRGB.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        double sum = 0;
        const double weights[] = {0.2126, 0.7152, 0.0722};
        const int channels[] = {c.red(), c.green(), c.blue()};
        for (int i = 0; i < 3; ++i) {
            const double v = channels[i] / 255.0;
            sum += weights[i] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool readsOn(const QColor& text, const QColor& background)
{
    return contrast(text, background) >= 4.5;
}

// Equal hues as far as whole channel values can tell: the fewer levels
// between a colour's strongest and weakest channel, the coarser its hue.
bool sameHue(const QColor& a, const QColor& b)
{
    const int spread = std::min(std::max({a.red(), a.green(), a.blue()}) - std::min({a.red(), a.green(), a.blue()}),
                                std::max({b.red(), b.green(), b.blue()}) - std::min({b.red(), b.green(), b.blue()}));
    if (spread < 8)
        return true;
    const int apart = std::abs(a.hslHue() - b.hslHue());
    return std::min(apart, 360 - apart) <= 2 + 120 / spread;
}

// What a message box showed, and who its parent was.
struct SeenBox {
    bool shown = false;
    QString text;
    QWidget* parent = nullptr;
};

// Closes the modal message box once the event loop shows it, noting what it
// said. Called before the action that may open it.
void closeMessageBoxWhenShown(std::shared_ptr<SeenBox> seen)
{
    QTimer::singleShot(0, [seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen->shown = true;
        seen->text = box->text();
        seen->parent = box->parentWidget();
        box->done(QMessageBox::Ok);
    });
}

}  // namespace

class TestFactTicker : public QObject {
    Q_OBJECT

private:
    QWidget* window = nullptr;
    QLabel* ticker = nullptr;
    QLabel* link = nullptr;

    // Puts the ticker and the link on a bottom bar of the colour `colour`,
    // laid out as the main window does; returns the bar.
    QWidget* placeOnBar(const QColor& colour)
    {
        auto* bar = new QWidget(window);
        bar->setAutoFillBackground(true);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, colour);
        bar->setPalette(palette);
        bar->setGeometry(0, 20, 600, 20);
        ticker->setParent(bar);
        ticker->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        link->setParent(bar);
        link->setFocusPolicy(Qt::StrongFocus);
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(6, 0, 6, 0);
        row->setSpacing(12);
        row->addWidget(ticker, 1);
        row->addWidget(link);
        return bar;
    }

    QColor linkText() const { return link->palette().color(QPalette::WindowText); }

private slots:
    void init()
    {
        window = new QWidget;
        window->resize(600, 40);
        ticker = new QLabel(window);
        ticker->setGeometry(0, 0, 553, 20);
        link = new QLabel(QStringLiteral("Поддержать проект"), window);
        link->setGeometry(560, 0, 40, 20);
    }

    void cleanup()
    {
        delete window;
        window = nullptr;
    }

    void captionRule_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("empty") << 0 << false;
        QTest::newRow("shortest stored") << 37 << false;
        QTest::newRow("80") << 80 << false;
        QTest::newRow("exactly 100") << 100 << false;
        QTest::newRow("101") << 101 << true;
        QTest::newRow("longest stored") << 681 << true;
    }

    void captionRule()
    {
        QFETCH(int, length);
        QFETCH(bool, shortened);
        const QString fact = sampleText(length);
        const QString caption = tabulon::tickerCaption(fact);
        if (shortened) {
            QCOMPARE(caption.size(), 3 + 80 + 3);
            QCOMPARE(caption, QStringLiteral("   ") + fact.left(80) + QStringLiteral("..."));
        } else {
            QCOMPARE(caption, fact);
        }
    }

    void storedFactsAreWellFormed()
    {
        const QStringList facts = tabulon::loadFacts();
        QVERIFY2(facts.size() >= 200, qPrintable(QString::number(facts.size())));

        static const QRegularExpression numbered(QStringLiteral("^([1-9][0-9]*)\\. \\S"));
        int longer = 0;
        int shortest = INT_MAX;
        int longest = 0;
        QSet<QString> texts;
        for (int i = 0; i < facts.size(); ++i) {
            const QString& fact = facts.at(i);
            const auto match = numbered.match(fact);
            QVERIFY2(match.hasMatch(), qPrintable(fact));
            // Numbered from 1 in order, without gaps.
            QCOMPARE(match.captured(1).toInt(), i + 1);
            QVERIFY2(fact.size() >= 37 && fact.size() <= 681, qPrintable(fact));
            QCOMPARE(fact.trimmed(), fact);
            QVERIFY2(!fact.contains(QLatin1Char('\t')), qPrintable(fact));
            const QString text = fact.mid(match.capturedLength(1) + 2);
            QVERIFY2(!texts.contains(text), qPrintable(fact));
            texts.insert(text);
            if (fact.size() > 100)
                ++longer;
            shortest = qMin(shortest, int(fact.size()));
            longest = qMax(longest, int(fact.size()));
        }
        qInfo("%d facts, %d of them over 100 characters, lengths %d..%d", int(facts.size()), longer, shortest, longest);
        QVERIFY2(longer * 2 > facts.size(), qPrintable(QString::number(longer)));
    }

    void tickerLooksTheWay()
    {
        FactTicker facts(ticker, window);
        QCOMPARE(ticker->toolTip(), QStringLiteral("Читать дальше"));
        QCOMPARE(ticker->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(ticker->palette().color(QPalette::WindowText), QColor(128, 128, 128));
        QCOMPARE(ticker->textFormat(), Qt::PlainText);

        QVERIFY(facts.timer());
        QCOMPARE(facts.timer()->objectName(), QStringLiteral("factTimer"));
        QCOMPARE(facts.timer()->interval(), 5000);
        QVERIFY(facts.timer()->isActive());
    }

    void timerTimeoutTicks()
    {
        FactTicker facts(ticker, window);
        facts.setFacts({sampleText(40), sampleText(50)});
        ScriptedRandom random;
        random.answers = {0, 1, 67890};
        facts.setRandomSource(random.source());
        facts.showFirst();  // no colour draw at start
        QCOMPARE(random.bounds.size(), 1);
        QVERIFY(QMetaObject::invokeMethod(facts.timer(), "timeout"));
        QCOMPARE(random.bounds, (QList<int>{2, 2, FactTicker::kColourBound}));
        QCOMPARE(facts.currentFact(), sampleText(50));
    }

    void indexStaysInsideTheList_data()
    {
        QTest::addColumn<int>("drawn");
        QTest::addColumn<int>("expectedIndex");
        const int last = int(tabulon::loadFacts().size()) - 1;
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("last") << last << last;
        // A source that ignores its bound still lands on a fact.
        QTest::newRow("one past the end") << last + 1 << last;
        QTest::newRow("two past the end") << last + 2 << last;
        QTest::newRow("largest int") << INT_MAX << last;
        QTest::newRow("negative") << -1 << 0;
    }

    void indexStaysInsideTheList()
    {
        QFETCH(int, drawn);
        QFETCH(int, expectedIndex);
        FactTicker facts(ticker, window);
        ScriptedRandom random;
        random.answers = {drawn, drawn};
        facts.setRandomSource(random.source());

        facts.showFirst();
        const QStringList& list = facts.facts();
        // Drawn from the list's own size, so every draw is a fact.
        QCOMPARE(random.bounds.value(0), int(list.size()));
        QCOMPARE(facts.currentFact(), list.at(expectedIndex));
        QCOMPARE(ticker->text(), tabulon::tickerCaption(list.at(expectedIndex)));

        facts.tick();
        QCOMPARE(random.bounds.value(1), int(list.size()));
        QVERIFY(!facts.currentFact().isEmpty());
    }

    void emptyListShowsNothing()
    {
        FactTicker facts(ticker, window);
        facts.setFacts({});
        ScriptedRandom random;
        facts.setRandomSource(random.source());
        facts.showFirst();
        facts.tick();
        QCOMPARE(facts.currentFact(), QString());
        QCOMPARE(ticker->text(), QString());
        // Only the colour was drawn.
        QCOMPARE(random.bounds, QList<int>{FactTicker::kColourBound});
    }

    void linkColourChangesOnEveryTick()
    {
        QPalette light = window->palette();
        light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
        window->setPalette(light);
        FactTicker facts(ticker, window);
        facts.setLinkLabel(link);
        const QColor before = link->palette().color(QPalette::WindowText);
        ScriptedRandom random;
        // Pairs of (fact index, colour value): the same fact throughout, a
        // colour value drawn twice in a row, the extremes of the range, and a
        // value whose colour bytes equal those of the one before it.
        random.answers = {5, 0x123456, 5, 0x123456, 5, 0, 5, 999999998, 5, 0x01000000 | (999999998 & 0xFFFFFF)};
        facts.setRandomSource(random.source());
        QSignalSpy announced(&facts, &FactTicker::linkColourChanged);

        QColor previous = before;
        QList<QColor> seen;
        for (int i = 0; i < 5; ++i) {
            facts.tick();
            const QColor now = link->palette().color(QPalette::WindowText);
            QVERIFY2(now != previous, qPrintable(QStringLiteral("tick %1: %2").arg(i).arg(now.name())));
            QCOMPARE(facts.linkColour(), now);
            QCOMPARE(facts.currentFact(), facts.facts().at(5));
            seen.append(now);
            previous = now;
        }
        QCOMPARE(announced.size(), 5);
        // The value keeps red in its lowest byte and blue in its third.
        QCOMPARE(seen.at(0), QColor(0x56, 0x34, 0x12));
        QCOMPARE(seen.at(2), QColor(0, 0, 0));
        // The top of the range is a light orange, too pale for the window's
        // light background: the link shows it darker, of the same hue.
        const QColor drawn(999999998 & 0xFF, (999999998 >> 8) & 0xFF, (999999998 >> 16) & 0xFF);
        QVERIFY(!readsOn(drawn, window->palette().color(QPalette::Window)));
        QVERIFY(readsOn(seen.at(3), window->palette().color(QPalette::Window)));
        QVERIFY(sameHue(seen.at(3), drawn));
        QVERIFY(seen.at(3).lightnessF() < drawn.lightnessF());
        // The ticker itself stays grey.
        QCOMPARE(ticker->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    }

    void linkReadsOnTheBar_data()
    {
        QTest::addColumn<QColor>("bar");
        QTest::newRow("tooltip yellow") << QColor(0xff, 0xff, 0xdc);
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("light grey") << QColor(0xe0, 0xe0, 0xe0);
        // Half way: only colours near black read on it, none near white.
        QTest::newRow("mid grey") << QColor(0x77, 0x77, 0x77);
        QTest::newRow("strong blue") << QColor(0x00, 0x33, 0xcc);
        QTest::newRow("dark slate") << QColor(0x2b, 0x2f, 0x3a);
        QTest::newRow("black") << QColor(Qt::black);
    }

    // Every colour the link takes reads on the bar; a drawn colour that
    // reads is shown as drawn, one that does not keeps its hue at the
    // nearest lightness that reads; the draws are the same as without a bar.
    void linkReadsOnTheBar()
    {
        QFETCH(QColor, bar);
        placeOnBar(bar);
        FactTicker facts(ticker, window);
        // The label's own text colour before the first tick, too, even in
        // the bar's very colour.
        QPalette unreadable = link->palette();
        unreadable.setColor(QPalette::WindowText, bar);
        link->setPalette(unreadable);
        facts.setLinkLabel(link);
        QVERIFY2(readsOn(linkText(), bar), qPrintable(linkText().name()));
        QCOMPARE(facts.linkColour(), linkText());

        QRandomGenerator generator(20240611);
        QList<int> bounds;
        QList<int> colourValues;
        facts.setRandomSource([&](int bound) {
            const int value = int(generator.bounded(bound));
            bounds.append(bound);
            if (bound == FactTicker::kColourBound)
                colourValues.append(value);
            return value;
        });

        const int ticks = 2000;
        int kept = 0;
        QColor previous = linkText();
        for (int i = 0; i < ticks; ++i) {
            facts.tick();
            const QColor now = linkText();
            const quint32 value = quint32(colourValues.last());
            const QColor drawn(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
            const QString where = QStringLiteral("tick %1: drawn %2, shown %3").arg(i).arg(drawn.name(), now.name());
            QVERIFY2(readsOn(now, bar), qPrintable(where));
            QVERIFY2(now != previous, qPrintable(where));
            QCOMPARE(facts.linkColour(), now);
            if (readsOn(drawn, bar)) {
                if (drawn != previous) {
                    QVERIFY2(now == drawn, qPrintable(where));
                    ++kept;
                }
            } else {
                QVERIFY2(sameHue(now, drawn), qPrintable(where));
                // The nearest that reads, not black or white whatever came.
                QVERIFY2(contrast(now, bar) < 5.0, qPrintable(where));
            }
            previous = now;
        }
        // One fact and one colour per tick, as without a bar.
        QCOMPARE(int(colourValues.size()), ticks);
        QCOMPARE(int(bounds.size()), 2 * ticks);
        qInfo("%d of %d drawn colours read as drawn", kept, ticks);
    }

    void focusFrameShowsWithoutMovingTheBar_data()
    {
        QTest::addColumn<QColor>("bar");
        QTest::newRow("tooltip yellow") << QColor(0xff, 0xff, 0xdc);
        QTest::newRow("dark slate") << QColor(0x2b, 0x2f, 0x3a);
    }

    // A frame in the link's colour round the link while it has keyboard
    // focus, in room the link keeps either way.
    void focusFrameShowsWithoutMovingTheBar()
    {
        QFETCH(QColor, bar);
        QWidget* bottomBar = placeOnBar(bar);
        auto* elsewhere = new QLineEdit(window);
        elsewhere->setGeometry(0, 0, 100, 20);
        FactTicker facts(ticker, window);
        facts.setFacts({sampleText(40)});
        facts.setLinkLabel(link);
        facts.showFirst();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        elsewhere->setFocus(Qt::TabFocusReason);
        bottomBar->layout()->activate();
        const QRect linkPlace = link->geometry();
        const QRect tickerPlace = ticker->geometry();

        // The colour of the middle of each edge of the link, as shown.
        const auto edges = [this] {
            const QImage shot = window->grab().toImage();
            const qreal scale = shot.devicePixelRatio();
            const QRect r(link->mapTo(window, QPoint(0, 0)), link->size());
            QList<QColor> colours;
            for (const QPoint p : {QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom()),
                                   QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y())})
                colours.append(shot.pixelColor(QPointF(p * scale).toPoint()));
            return colours;
        };
        const auto framed = [&](const QColor& colour) { return QList<QColor>(4, colour); };

        QCOMPARE(edges(), framed(bar));

        link->setFocus(Qt::TabFocusReason);
        QVERIFY(link->hasFocus());
        QCOMPARE(edges(), framed(linkText()));
        QCOMPARE(link->geometry(), linkPlace);
        QCOMPARE(ticker->geometry(), tickerPlace);

        // The frame follows the link's new colour.
        facts.setRandomSource([](int bound) { return bound == FactTicker::kColourBound ? 0x2080c0 : 0; });
        const QColor before = linkText();
        facts.tick();
        QVERIFY(linkText() != before);
        QCOMPARE(edges(), framed(linkText()));

        elsewhere->setFocus(Qt::TabFocusReason);
        QVERIFY(!link->hasFocus());
        QCOMPARE(edges(), framed(bar));
        QCOMPARE(link->geometry(), linkPlace);
        QCOMPARE(ticker->geometry(), tickerPlace);
    }

    void clickShowsTheWholeFact_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("exactly 100") << 100;
        QTest::newRow("101") << 101;
        QTest::newRow("681") << 681;
    }

    void clickShowsTheWholeFact()
    {
        QFETCH(int, length);
        FactTicker facts(ticker, window);
        const QString fact = sampleText(length);
        facts.setFacts({fact});
        facts.showFirst();
        QCOMPARE(ticker->text(), tabulon::tickerCaption(fact));
        window->show();

        auto seen = std::make_shared<SeenBox>();
        closeMessageBoxWhenShown(seen);
        QTest::mouseClick(ticker, Qt::LeftButton);
        QVERIFY(seen->shown);
        QCOMPARE(seen->text, fact);
        QCOMPARE(seen->parent, window);
    }

    void clickOnStoredFactShowsIt()
    {
        FactTicker facts(ticker, window);
        const QStringList& list = facts.facts();
        int index = 0;
        while (index < list.size() && list.at(index).size() <= 100)
            ++index;
        QVERIFY(index < list.size());
        facts.setRandomSource([index](int) { return index; });
        facts.showFirst();
        QVERIFY(ticker->text().startsWith(QStringLiteral("   ")));

        auto seen = std::make_shared<SeenBox>();
        closeMessageBoxWhenShown(seen);
        facts.showWholeFact();
        QVERIFY(seen->shown);
        QCOMPARE(seen->text, list.at(index));
    }

    void rightClickShowsNothing()
    {
        FactTicker facts(ticker, window);
        facts.showFirst();
        window->show();

        auto seen = std::make_shared<SeenBox>();
        closeMessageBoxWhenShown(seen);
        QTest::mouseClick(ticker, Qt::RightButton);
        QCoreApplication::processEvents();
        QVERIFY(!seen->shown);
    }
};

QTEST_MAIN(TestFactTicker)
#include "TestFactTicker.moc"
