#pragma once
// The fact ticker of the main window's bottom bar: one numbered fact at a
// time, picked at random from the built-in list and changed every five
// seconds; a click shows the whole fact. The same timer recolours the
// neighbouring support link.

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QTimer;
class QWidget;

namespace tabulon {

// The facts as stored (one numbered line each), from the embedded resource.
QStringList loadFacts();

// The text the bar shows for a fact: a fact of up to 100 characters in full,
// a longer one as three spaces, its first 80 characters and "...".
QString tickerCaption(const QString& fact);

class FactTicker : public QObject {
    Q_OBJECT
public:
    // Drives `label` (the fact on the main window's bottom bar): sets its
    // text, hint, cursor, colour; owns timer_ (5000 ms), running from here on.
    FactTicker(QLabel* label, QWidget* dialogParent, QObject* parent = nullptr);

    void showFirst();      // the first fact at start
    void tick();           // timer_'s step: a new fact and a new link colour
    void showWholeFact();  // the click: a message box with the whole fact
    QString currentFact() const;

    // For tests: a fixed sequence of random numbers. `next(bound)` is meant
    // to answer in [0, bound); answers outside are pulled back in.
    void setRandomSource(std::function<int(int bound)> next);

    // The support link that gets a new text colour on every tick, always one
    // that reads on the bar behind it, and a frame while it has keyboard
    // focus; without one the colour is only announced by linkColourChanged.
    void setLinkLabel(QLabel* link);
    QColor linkColour() const { return linkColour_; }

    // The list facts are drawn from: the built-in one unless replaced.
    const QStringList& facts() const { return facts_; }
    void setFacts(const QStringList& facts) { facts_ = facts; }
    QTimer* timer() const { return timer_; }

    // The colour draw covers 0 .. 999999998, read as a colour value: red in
    // the lowest byte, then green, then blue; the top byte is ignored.
    static constexpr int kColourBound = 999999999;
    static constexpr int kIntervalMs = 5000;

signals:
    void linkColourChanged(const QColor& colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFact(const QString& fact);
    QString drawFact();
    int draw(int bound);

    QLabel* label_;
    QWidget* dialogParent_;
    QLabel* link_ = nullptr;
    QTimer* timer_;
    QStringList facts_;
    QString current_;  // the whole fact on show; the caption may be cut
    QColor linkColour_;
    std::function<int(int)> random_;
};

}  // namespace tabulon
