#include "widgets/FlowLayout.h"

#include <QWidget>
#include <QtTest>

using tabulon::FlowLayout;

class TestFlowLayout : public QObject {
    Q_OBJECT
private slots:
    // Items of 100 x 20, 100 x 40 and 150 x 20 with 10 between them and no
    // margins: one line where 370 pixels are given, more on less; each
    // line as tall as its tallest item, the others centred on it.
    void wrapsWhereTheWidthEnds_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QRect>>("placed");
        QTest::addColumn<int>("height");

        QTest::newRow("one line") << 370 << QList<QRect>{{0, 10, 100, 20}, {110, 0, 100, 40}, {220, 10, 150, 20}} << 40;
        QTest::newRow("third item wraps")
            << 369 << QList<QRect>{{0, 10, 100, 20}, {110, 0, 100, 40}, {0, 50, 150, 20}} << 70;
        QTest::newRow("one item a line") << 150 << QList<QRect>{{0, 0, 100, 20}, {0, 30, 100, 40}, {0, 80, 150, 20}}
                                         << 100;
    }

    void wrapsWhereTheWidthEnds()
    {
        QFETCH(int, width);
        QFETCH(QList<QRect>, placed);
        QFETCH(int, height);

        QWidget window;
        auto* flow = new FlowLayout(&window, 10);
        flow->setContentsMargins(0, 0, 0, 0);
        QList<QWidget*> items;
        for (const QSize size : {QSize(100, 20), QSize(100, 40), QSize(150, 20)}) {
            auto* item = new QWidget;
            item->setFixedSize(size);
            flow->addWidget(item);
            items << item;
        }
        QCOMPARE(flow->heightForWidth(width), height);
        flow->setGeometry(QRect(0, 0, width, height));
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(items[i]->geometry(), placed[i]);
        // At least the widest item; at most everything on one line.
        QCOMPARE(flow->minimumSize(), QSize(150, 40));
        QCOMPARE(flow->sizeHint(), QSize(370, 40));
    }
};

QTEST_MAIN(TestFlowLayout)
#include "TestFlowLayout.moc"
