// The fact ticker: the caption rule, the stored list, the random draws and
// the click that shows a whole fact.

#include "app/FactTicker.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <climits>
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
        QCOMPARE(seen.at(3), QColor(999999998 & 0xFF, (999999998 >> 8) & 0xFF, (999999998 >> 16) & 0xFF));
        // The ticker itself stays grey.
        QCOMPARE(ticker->palette().color(QPalette::WindowText), QColor(128, 128, 128));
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
