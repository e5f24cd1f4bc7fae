#pragma once
// Where the dialogs open: placed by their frame, relative to the main window
// or the screen, and always wholly inside the screen's available area, so
// that no title bar ends up where it cannot be dragged.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tabulon::placement {

// The frame top-left nearest to `wanted` at which a frame of `frame` size
// lies inside `area`; a frame larger than the area keeps its top-left
// corner (and so its title bar) inside.
QPoint keepInside(QPoint wanted, QSize frame, const QRect& area);

// The size `window` will have with its frame. Until the window system has
// framed it, the frame is taken to be as thick as `reference`'s.
QSize frameSize(const QWidget* window, const QWidget* reference);

// Centred on `reference`'s frame.
void centreOn(QWidget* window, const QWidget* reference);
// Centred on the screen `reference` is on (or the primary screen).
void centreOnScreen(QWidget* window, const QWidget* reference);
// Right below `reference`'s frame, right edges aligned.
void under(QWidget* window, const QWidget* reference);

}  // namespace tabulon::placement
