// The logo cube without a display: the bitmap loader, the built-in picture,
// the turning and dragging maths, the animation's timer and mouse handling,
// and the stand-in shown where OpenGL cannot draw. The drawing itself is
// checked by LogoCubeScreenshot on a virtual display.

#include "logo/Bitmap.h"
#include "logo/CubeMotion.h"
#include "logo/LogoCube.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest>

#include <cstdint>
#include <vector>

using tabulon::Bitmap;
using tabulon::CubeAnimator;
using tabulon::CubeMotion;

using Bytes = std::vector<std::uint8_t>;
// Lets the byte vector be a column type in the test tables, to be stored by addColumn and read
// back by QFETCH.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Stores the value lowest byte first, as bitmap headers keep their numbers. The cast to unsigned
// comes before the shift, so negative sizes work too: -2 becomes FE FF FF FF. The vector must
// already reach at + 3.
void putInt32(Bytes& bytes, std::size_t at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(std::uint32_t(value) >> (8 * i));
}

// A file header and an information header as written for a 24-bit picture,
// followed by `pixels` as given.
Bytes bitmapFile(std::int32_t width, std::int32_t height, const Bytes& pixels, const char* magic = "BM")
{
    Bytes bytes;
    bytes.reserve(tabulon::kBitmapHeadersSize + pixels.size());
    // The headers get their full size, filled with zeros, before any field is written, because
    // putInt32 and the index writes do not grow the vector. Fields not set below stay zero.
    bytes.resize(tabulon::kBitmapHeadersSize, 0);
    bytes[0] = std::uint8_t(magic[0]);
    bytes[1] = std::uint8_t(magic[1]);
    // The whole file's size. The pixels are not appended yet, so their length is added to that of
    // the headers.
    putInt32(bytes, 2, std::int32_t(bytes.size() + pixels.size()));
    // Where the pixels start: after 14 bytes of file header and the 40 bytes of information header
    // whose size follows next.
    putInt32(bytes, 10, 54);
    putInt32(bytes, 14, 40);
    putInt32(bytes, 18, width);
    putInt32(bytes, 22, height);
    bytes[26] = 1;
    bytes[28] = 24;
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

// Delivers the event directly instead of queueing it, so the widget's handlers have finished on
// return and the caller can check their effect at once.
void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint pos)
{
    // Qt reports the buttons still held after the event, so a release carries none while a press
    // or move carries the given button.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A panel with the animation attached, on a clock the test moves by hand.
struct AnimatedPanel {
    QWidget panel;
    QMenu menu;
    // The time in milliseconds that the animator reads. It moves only when a test adds to it,
    // which makes drag durations exact.
    qint64 now = 1000;
    // Declared last, so the panel and menu whose addresses it takes are built before it and
    // destroyed after it.
    CubeAnimator animator{&panel, &menu};

    AnimatedPanel()
    {
        panel.resize(60, 65);
        menu.addAction(QStringLiteral("item"));
        // The clock reads this object's own member through the captured pointer, so the struct has
        // to stay where it was built.
        animator.setClock([this] { return now; });
        animator.start();
    }
};

}  // namespace

class TestLogoCube : public QObject {
    Q_OBJECT
private slots:
    void bitmapLoader_data()
    {
        QTest::addColumn<Bytes>("file");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<Bytes>("pixels");

        // Blue-green-red in, red-green-blue out, pixel by pixel.
        const Bytes stored = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
        const Bytes swapped = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16, 21, 20, 19, 24, 23, 22};

        QTest::newRow("not BM") << bitmapFile(4, 2, stored, "PK") << false << 0 << 0 << Bytes{};
        QTest::newRow("lower-case bm") << bitmapFile(4, 2, stored, "bm") << false << 0 << 0 << Bytes{};
        QTest::newRow("empty") << Bytes{} << false << 0 << 0 << Bytes{};
        // A 0 x 0 picture consists of the headers alone, so removing one byte leaves the longest
        // file that is still too short. The whole one is accepted two rows below.
        Bytes cutShort = bitmapFile(0, 0, {});
        cutShort.pop_back();
        QTest::newRow("headers cut short") << cutShort << false << 0 << 0 << Bytes{};
        QTest::newRow("valid 4 x 2") << bitmapFile(4, 2, stored) << true << 4 << 2 << swapped;
        QTest::newRow("headers only, no pixels declared") << bitmapFile(0, 0, {}) << true << 0 << 0 << Bytes{};

        Bytes trailing = stored;
        trailing.insert(trailing.end(), {90, 91, 92});
        Bytes trailingOut = swapped;
        trailingOut.insert(trailingOut.end(), {90, 91, 92});
        QTest::newRow("bytes past the pixels kept as they are")
            << bitmapFile(4, 2, trailing) << true << 4 << 2 << trailingOut;

        // A top-down picture: the height is read as signed and no pixel is
        // turned, as there is no positive pixel count to turn.
        QTest::newRow("negative height") << bitmapFile(4, -2, stored) << true << 4 << -2 << stored;
        // The count of -4 x 2 pixels is negative as well, so the bytes stay in stored order here
        // too.
        QTest::newRow("negative width") << bitmapFile(-4, 2, stored) << true << -4 << 2 << stored;

        // 4 x 3 pixels of 3 bytes need 36 bytes and only 24 are there.
        QTest::newRow("fewer pixels than declared") << bitmapFile(4, 3, stored) << false << 0 << 0 << Bytes{};
        // Guards the size arithmetic: in 32 bits this width times height wraps round to 1, so 3
        // bytes would seem enough and the 24 given would pass.
        QTest::newRow("huge declared size") << bitmapFile(0x7FFFFFFF, 0x7FFFFFFF, stored) << false << 0 << 0 << Bytes{};
    }

    void bitmapLoader()
    {
        QFETCH(Bytes, file);
        QFETCH(bool, loaded);

        const std::optional<Bitmap> bitmap = tabulon::loadBitmap(file);
        // Checked before the bitmap is opened. For rejected files the test ends here, and the
        // sizes and pixels in their rows are not looked at.
        QCOMPARE(bitmap.has_value(), loaded);
        if (!loaded)
            return;
        QTEST(int(bitmap->width), "width");
        QTEST(int(bitmap->height), "height");
        QTEST(bitmap->pixels, "pixels");
    }

    void builtInPicture()
    {
        const std::optional<Bitmap> picture = tabulon::loadLogoTexture();
        // Leaves the test if there is no picture, so the dereferences below always have one.
        QVERIFY(picture);
        QCOMPARE(picture->width, 256);
        QCOMPARE(picture->height, 128);
        QCOMPARE(picture->pixels.size(), std::size_t(256 * 128 * 3));

        auto texel = [&](int x, int row) {
            // Rows follow one another without padding, 256 texels of 3 bytes each: x 3 in row 64
            // starts at (64 * 256 + 3) * 3 = 49161.
            const std::size_t at = (std::size_t(row) * 256 + x) * 3;
            return qRgb(picture->pixels[at], picture->pixels[at + 1], picture->pixels[at + 2]);
        };
        const QRgb white = qRgb(255, 255, 255);

        // Eight different pictures, each on white in its own 64 × 64 tile.
        QList<QList<QRgb>> tiles;
        for (int tileRow = 0; tileRow < 2; ++tileRow) {
            for (int column = 0; column < 4; ++column) {
                const QString where = QStringLiteral("tile %1,%2").arg(column).arg(tileRow);
                const int x0 = column * 64;
                const int y0 = tileRow * 64;
                // One point near each corner, 3 texels in from the tile's edges, has to be
                // background.
                for (const auto& [dx, dy] : {std::pair{3, 3}, {60, 3}, {3, 60}, {60, 60}})
                    QVERIFY2(texel(x0 + dx, y0 + dy) == white, qPrintable(where));
                QList<QRgb> tile;
                int coloured = 0;
                // Takes the inner 60 x 60 texels, leaving out a border of 2 on each side.
                for (int y = y0 + 2; y < y0 + 62; ++y) {
                    for (int x = x0 + 2; x < x0 + 62; ++x) {
                        tile.append(texel(x, y));
                        coloured += texel(x, y) != white;
                    }
                }
                // More than 360 of the 3600 texels must differ from white, so an empty or nearly
                // empty tile fails.
                QVERIFY2(coloured > 60 * 60 / 10, qPrintable(where));
                // Looked up before the tile is added, so it is compared with each earlier tile and
                // not with itself.
                QVERIFY2(!tiles.contains(tile), qPrintable(where));
                tiles.append(tile);
            }
        }

        // Colours come out red-green-blue: the front face's tile (first
        // column, first stored rows) holds the red car.
        int red = 0;
        // Counts exact matches only. With red and blue exchanged the car's colour would read 40,
        // 30, 200 and the count would miss it.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                red += texel(x, y) == qRgb(200, 30, 40);
        QVERIFY(red > 200);
    }

    void spinStep_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<double>("step");

        // The step is the straight distance from the start divided by the milliseconds plus one.
        // Here that is 300 / (150 + 1); in the diagonal row, 30 and -40 make 50, and 50 / (9 + 1)
        // = 5. The added one keeps a drag of 0 ms from dividing by zero.
        QTest::newRow("300 px in 150 ms") << 300 << 0 << qint64(150) << 300.0 / 151.0;
        QTest::newRow("leftwards counts the same") << -300 << 0 << qint64(150) << 300.0 / 151.0;
        QTest::newRow("diagonal distance") << 30 << -40 << qint64(9) << 5.0;
        QTest::newRow("within the press's millisecond") << 3 << 4 << qint64(0) << 5.0;
        QTest::newRow("back at the start point") << 0 << 0 << qint64(500) << 0.0;
        // The time is above 4294967295, the largest unsigned 32-bit number, so a narrower type on
        // the way would give a far larger step.
        QTest::newRow("slow drag past 32-bit milliseconds") << 100 << 0 << qint64(4'999'999'999) << 100.0 / 5e9;
    }

    void spinStep()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(qint64, elapsed);
        QFETCH(double, step);
        // The expected value is rounded to float first. 300 / 151 has no exact float, and the
        // comparison of doubles is strict enough to notice the difference.
        QCOMPARE(double(CubeMotion::spinStepFor(dx, dy, elapsed)), double(float(step)));
    }

    void angleAfterFrame_data()
    {
        QTest::addColumn<float>("angle");
        QTest::addColumn<float>("step");
        QTest::addColumn<float>("after");

        QTest::newRow("from the start") << 0.0f << 1.0f << 1.0f;
        QTest::newRow("just short of a turn") << 358.0f << 1.0f << 359.0f;
        QTest::newRow("reaching 360 exactly") << 359.0f << 1.0f << 0.0f;
        // 359.5 + 1 = 360.5 becomes 0, not 0.5: a sum of 360 or more starts the turn afresh. The
        // next row does the same with 363.
        QTest::newRow("overshoot dropped, not carried") << 359.5f << 1.0f << 0.0f;
        QTest::newRow("pushed past 360 by ticks") << 362.0f << 1.0f << 0.0f;
        QTest::newRow("stopped cube stays") << 120.0f << 0.0f << 120.0f;
    }

    void angleAfterFrame()
    {
        QFETCH(float, angle);
        QFETCH(float, step);
        CubeMotion motion;
        motion.setAngle(angle);
        // A new motion already has the initial step, so only other values need a drag to set them.
        if (step != CubeMotion::kInitialSpinStep) {
            // A drag that leaves the wanted step: `step` px in 0 ms.
            motion.press(0, 0, 0);
            // At 0 ms the divisor is 1, so the distance itself becomes the step. In the stopped
            // row the pointer does not move and the step becomes 0.
            motion.move(int(step), 0, 0);
            motion.release();
        }
        motion.frameDrawn();
        QTEST(motion.angle(), "after");
    }

    // The two sources of turning add up: of the 5 degrees, the drawn frame gives the spin step of
    // 1 and the tick the other 4.
    void tickAndFrameWithoutDrag()
    {
        CubeMotion motion;
        QCOMPARE(motion.angle(), 0.0f);
        QCOMPARE(motion.spinStep(), 1.0f);
        motion.tick();
        motion.frameDrawn();
        QCOMPARE(motion.angle(), 5.0f);
    }

    void dragTurnsAndSetsStep()
    {
        CubeMotion motion;
        QVERIFY(!motion.move(50, 50, 10));  // no button held: nothing changes
        QCOMPARE(motion.spinStep(), 1.0f);

        motion.press(10, 20, 1000);
        QVERIFY(motion.dragging());
        // The turn returned is the previous x minus the new one, 10 - 20 = -10.
        QCOMPARE(motion.move(20, 20, 1100), std::optional<float>(-10.0f));  // right by 10: -10°
        // The step is measured from the press, not from the last move: 10 px in 100 ms gives 10 /
        // 101.
        QCOMPARE(motion.spinStep(), float(10.0 / 101.0));
        QCOMPARE(motion.move(15, 20, 1150), std::optional<float>(5.0f));  // from the last x, not the start
        // Both reference points show here: the turn is 15 - 310 = -295 from the last x, while the
        // step on the next line uses the 300 px and 150 ms since the press.
        QCOMPARE(motion.move(310, 20, 1150), std::optional<float>(-295.0f));
        QCOMPARE(motion.spinStep(), float(300.0 / 151.0));

        motion.release();
        QVERIFY(!motion.dragging());
        // After the release a move returns nothing and leaves the step alone, just as before the
        // press.
        QVERIFY(!motion.move(400, 20, 1200));
        QCOMPARE(motion.spinStep(), float(300.0 / 151.0));  // kept after the drag
    }

    void animatorTicks()
    {
        AnimatedPanel p;
        QVERIFY(p.animator.timer()->isActive());
        QCOMPARE(p.animator.timer()->interval(), 50);
        // Called by hand, so the test does not wait for the timer, which cannot fire here because
        // no events are processed in between. Two calls give 2 x 4 = 8 degrees; the spin step is
        // not added, as no frame is drawn.
        p.animator.advanceFrame();
        p.animator.advanceFrame();
        QCOMPARE(p.animator.motion().angle(), 8.0f);
    }

    void animatorDragThroughPanelEvents()
    {
        AnimatedPanel p;
        sendMouse(&p.panel, QEvent::MouseButtonPress, Qt::LeftButton, {10, 30});
        QVERIFY(p.animator.motion().dragging());
        // The timer rests while the button is held, so only the pointer turns the cube during a
        // drag.
        QVERIFY(!p.animator.timer()->isActive());

        p.now += 150;
        sendMouse(&p.panel, QEvent::MouseMove, Qt::LeftButton, {20, 30});
        QMatrix4x4 expected;
        // The move from x 10 to 20 turns by -10 degrees about the diagonal between the x and z
        // axes.
        expected.rotate(-10.0f, 1.0f, 0.0f, 1.0f);
        QVERIFY(qFuzzyCompare(p.animator.dragTurn(), expected));
        QCOMPARE(p.animator.motion().spinStep(), float(10.0 / 151.0));

        // Turns add up after one another until the view is set up again.
        sendMouse(&p.panel, QEvent::MouseMove, Qt::LeftButton, {15, 30});
        // Same axis as before, so the two turns together amount to -5 degrees.
        expected.rotate(5.0f, 1.0f, 0.0f, 1.0f);
        QVERIFY(qFuzzyCompare(p.animator.dragTurn(), expected));
        // Clears the collected turn while the drag is still on; the button state is untouched,
        // which is why the release below still has a drag to end.
        p.animator.resetView();
        QVERIFY(p.animator.dragTurn().isIdentity());

        // Releasing the right button also ends the drag and restarts the
        // animation.
        sendMouse(&p.panel, QEvent::MouseButtonRelease, Qt::RightButton, {15, 30});
        QVERIFY(!p.animator.motion().dragging());
        QVERIFY(p.animator.timer()->isActive());
        // With the drag over, a move must not add to the turn that was just cleared.
        sendMouse(&p.panel, QEvent::MouseMove, Qt::NoButton, {40, 30});
        QVERIFY(p.animator.dragTurn().isIdentity());
    }

    void rightButtonOpensMenu()
    {
        AnimatedPanel p;
        p.panel.show();
        sendMouse(&p.panel, QEvent::MouseButtonPress, Qt::RightButton, {30, 30});
        // The press has returned and the menu is still open, so opening it does not wait for a
        // choice. The animation runs on behind it and no drag begins.
        QVERIFY(p.menu.isVisible());
        QVERIFY(!p.animator.motion().dragging());
        QVERIFY(p.animator.timer()->isActive());
        p.menu.close();
    }

    // A release restarts the timer only if the animation was running: after stop(), a full click
    // must not bring it back.
    void stoppedAnimationStaysStopped()
    {
        AnimatedPanel p;
        p.animator.stop();
        sendMouse(&p.panel, QEvent::MouseButtonPress, Qt::LeftButton, {10, 30});
        sendMouse(&p.panel, QEvent::MouseButtonRelease, Qt::LeftButton, {10, 30});
        QVERIFY(!p.animator.timer()->isActive());
    }

    void placeholderWithoutDisplay()
    {
        QWidget window;
        QMenu menu;
        menu.addAction(QStringLiteral("item"));
        QStringList logged;
        QWidget* logo = tabulon::createLogoWidget(&window, &menu, [&](const QString& line) { logged << line; });
        QVERIFY(logo);
        QCOMPARE(logo->parentWidget(), &window);
        // On a platform without OpenGL drawing the factory still returns a widget, only not a
        // LogoCube. It takes the same 60 x 65 space, so the layout around it does not change.
        QVERIFY(!qobject_cast<tabulon::LogoCube*>(logo));
        QCOMPARE(logo->size(), QSize(60, 65));
        QCOMPARE(logo->sizeHint(), QSize(60, 65));
        QCOMPARE(logged.size(), 1);
        // The single log line names the Qt platform, so this test has to run on the offscreen one.
        QVERIFY(logged.first().contains(QStringLiteral("offscreen")));

        window.show();
        sendMouse(logo, QEvent::MouseButtonPress, Qt::LeftButton, {30, 30});
        QVERIFY(!menu.isVisible());
        sendMouse(logo, QEvent::MouseButtonPress, Qt::RightButton, {30, 30});
        QVERIFY(menu.isVisible());
        menu.close();

        // No log wanted: none written, no crash.
        QWidget* quiet = tabulon::createLogoWidget(&window, nullptr, {});
        // The right button must also be harmless when there is no menu to open.
        sendMouse(quiet, QEvent::MouseButtonPress, Qt::RightButton, {30, 30});
    }
};

// Supplies the application object that widgets, menus and timers need, then runs the slots,
// calling a test once for each row of its _data slot.
QTEST_MAIN(TestLogoCube)
#include "TestLogoCube.moc"
