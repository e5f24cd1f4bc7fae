#include "widgets/Placement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace tabulon::placement {

namespace {

// The frame top-left a placement wants, for a frame of a given size.
using Rule = std::function<QPoint(QSize frame)>;

QRect availableArea(QPoint at, const QWidget* reference)
{
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen && reference)
        screen = reference->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool framed(const QWidget* window)
{
    return window->frameGeometry() != window->geometry();
}

void moveByRule(QWidget* window, const QWidget* reference, const Rule& rule)
{
    const QSize frame = frameSize(window, reference);
    const QPoint wanted = rule(frame);
    const QRect area = availableArea(wanted + QPoint(frame.width() / 2, frame.height() / 2), reference);
    // A window's position is the top-left of its frame.
    window->move(area.isValid() ? keepInside(wanted, frame, area) : wanted);
}

// Places `window` now and, when the window system has not framed it yet, once
// more as soon as it has: a window moved while the window system is still
// mapping it may be framed around the point it was given, title bar above.
void place(QWidget* window, const QWidget* reference, Rule rule)
{
    moveByRule(window, reference, rule);
    if (!window->isVisible() || framed(window) || !reference || !framed(reference))
        return;
    constexpr int kIntervalMs = 25;
    constexpr int kTries = 80;  // two seconds
    auto* timer = new QTimer(window);
    timer->setInterval(kIntervalMs);
    auto tries = std::make_shared<int>(0);
    QPointer<const QWidget> ref(reference);
    QObject::connect(timer, &QTimer::timeout, window, [window, timer, ref, rule = std::move(rule), tries] {
        if (!window->isVisible() || !ref || ++*tries > kTries) {
            timer->deleteLater();
            return;
        }
        if (!framed(window))
            return;
        timer->deleteLater();
        moveByRule(window, ref, rule);
    });
    timer->start();
}

}  // namespace

QPoint keepInside(QPoint wanted, QSize frame, const QRect& area)
{
    int x = std::min(wanted.x(), area.x() + area.width() - frame.width());
    int y = std::min(wanted.y(), area.y() + area.height() - frame.height());
    x = std::max(x, area.x());
    y = std::max(y, area.y());
    return {x, y};
}

QSize frameSize(const QWidget* window, const QWidget* reference)
{
    const QSize own = window->frameGeometry().size();
    if (own != window->size() || !reference)
        return own;
    const QSize margins = reference->frameGeometry().size() - reference->size();
    return own + margins;
}

void centreOn(QWidget* window, const QWidget* reference)
{
    if (!reference)
        return centreOnScreen(window, reference);
    QPointer<const QWidget> ref(reference);
    place(window, reference, [ref](QSize frame) {
        const QRect around = ref ? ref->frameGeometry() : QRect();
        return around.topLeft() + QPoint((around.width() - frame.width()) / 2, (around.height() - frame.height()) / 2);
    });
}

void centreOnScreen(QWidget* window, const QWidget* reference)
{
    QScreen* screen = reference ? reference->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    place(window, reference, [area](QSize frame) {
        return area.topLeft() + QPoint((area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2);
    });
}

void under(QWidget* window, const QWidget* reference)
{
    if (!reference)
        return;
    QPointer<const QWidget> ref(reference);
    place(window, reference, [ref](QSize frame) {
        const QRect above = ref ? ref->frameGeometry() : QRect();
        return QPoint(above.x() + above.width() - frame.width(), above.y() + above.height());
    });
}

}  // namespace tabulon::placement
