/*
 * Keeps the logo at the top right of a strip of fixed width and turns a right press on the strip
 * into menuRequested, in screen coordinates.
 */
#include "app/LogoCorner.h"

#include "logo/LogoCube.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace tabulon {

namespace {

constexpr int kCornerWidth = 72;
constexpr int kLogoRightMargin = 7;

}  // namespace

LogoCorner::LogoCorner(QMenu* menu, std::function<void(const QString&)> log, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("logoCorner"));
    setFixedWidth(kCornerWidth);
    logo_ = createLogoWidget(this, menu, std::move(log));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, kLogoRightMargin, 0);
    // The stretch takes the spare width, so the logo sits against the 7 pixel margin, with at most
    // 72 - 7 = 65 pixels for itself.
    row->addStretch(1);
    row->addWidget(logo_, 0, Qt::AlignTop);
}

void LogoCorner::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        emit menuRequested(event->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace tabulon
