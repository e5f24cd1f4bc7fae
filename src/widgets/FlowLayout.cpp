#include "widgets/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace tabulon {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest item alone on its line.
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0, height = 0, visible = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++visible;
    }
    const QMargins m = contentsMargins();
    return QSize(width + gap_ * std::max(0, visible - 1) + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Lines of items first, so that each can be centred on its tallest.
    struct Line {
        int first = 0;
        int end = 0;
        int height = 0;
    };
    QList<Line> lines;
    Line line;
    int x = 0;
    for (int i = 0; i < items_.size(); ++i) {
        const QLayoutItem* item = items_[i];
        if (item->isEmpty()) {
            if (line.end == i)
                ++line.end;
            continue;
        }
        const QSize hint = item->sizeHint();
        if (x > 0 && x + hint.width() > area.width()) {
            lines.append(line);
            line = Line{i, i, 0};
            x = 0;
        }
        x += hint.width() + gap_;
        line.end = i + 1;
        line.height = std::max(line.height, hint.height());
    }
    lines.append(line);

    int y = area.y();
    for (const Line& l : lines) {
        if (place) {
            int at = area.x();
            for (int i = l.first; i < l.end; ++i) {
                QLayoutItem* item = items_[i];
                if (item->isEmpty())
                    continue;
                const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), l.height));
                item->setGeometry(QRect(QPoint(at, y + (l.height - hint.height()) / 2), hint));
                at += hint.width() + gap_;
            }
        }
        y += l.height + gap_;
    }
    const QMargins m = contentsMargins();
    return y - gap_ - area.y() + m.top() + m.bottom();
}

}  // namespace tabulon
