#pragma once
// The keyboard's tab order, stated once per window in the order a reader's
// eye takes, rather than left to the order in which widgets were made.

#include <QWidget>

#include <vector>

namespace tabulon {

// Puts `widgets` one after the other in the tab chain; null entries are
// passed over.
inline void chainTabOrder(const std::vector<QWidget*>& widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (!w)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

}  // namespace tabulon
