#pragma once
// The main window's sizes: the compact start window (the tab strip and the
// bottom bar) that fits the screen at any font size and scale, and the
// results' size, which is the organiser's and kept apart from it.

#include "settings/Settings.h"

#include <QSize>

class QWidget;

namespace tabulon {

class WindowSizing {
public:
    // `window` holds `topPanel` and `bottomBar` in its layout.
    WindowSizing(QWidget& window, QWidget& topPanel, QWidget& bottomBar);

    // At start: `layoutWidth` is what the tab strip and the logo would
    // take; the results' size comes from the settings file.
    void setUp(int layoutWidth, const StartSettings& start);

    // The start window as wide as its strip wants where the screen allows,
    // never narrower than its rows need, wholly on the screen.
    void fitToScreen();
    // The window grows to the results' size (within the screen) and may be
    // resized from then on.
    void enlarge();
    // Back to the compact height (the results area already hidden).
    void shrink();
    // A fixed window stays fixed at its new size; an unlocked one is resized.
    void setClientSize(int w, int h);
    // After a resize: the least sizes kept (true when the window had to be
    // resized again); a size given to shown results is remembered.
    bool keepLimits(bool resultsShown, bool resultsVisible);

    int smallHeight() const { return smallHeight_; }
    int usableResultsHeight() const;
    QSize resultsSize() const;
    // What the settings file keeps: the results' size once given or stored.
    void storeInto(WindowState& state) const;

private:
    int availableClientWidth() const;
    int minClientWidth() const;

    QWidget& window_;
    QWidget& topPanel_;
    QWidget& bottomBar_;
    int layoutWidth_ = 0;
    int smallHeight_ = 0;
    QSize resultsSize_;
    bool resultsSizeGiven_ = false;  // stored, or given in this life
};

}  // namespace tabulon
