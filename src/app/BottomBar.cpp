#include "app/BottomBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tabulon {

SupportLink::SupportLink(QWidget* parent) : QLabel(QStringLiteral("Поддержать проект"), parent)
{
    setObjectName(QStringLiteral("supportLink"));
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setToolTip(QStringLiteral("Поддержать проект материально"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void SupportLink::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit activated();
        return;
    }
    QLabel::mousePressEvent(event);
}

void SupportLink::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        emit activated();
        return;
    }
    QLabel::keyPressEvent(event);
}

BottomBar::BottomBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bottomBar"));
    setAutoFillBackground(true);
    QPalette tip = palette();
    tip.setColor(QPalette::Window, QPalette().color(QPalette::ToolTipBase));
    setPalette(tip);

    factLabel_ = new QLabel;
    factLabel_->setObjectName(QStringLiteral("factLabel"));
    factLabel_->setToolTip(QStringLiteral("Читать дальше"));
    factLabel_->setMinimumWidth(0);
    factLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    supportLink_ = new SupportLink;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(12);
    row->addWidget(factLabel_, 1);
    row->addWidget(supportLink_);
}

}  // namespace tabulon
