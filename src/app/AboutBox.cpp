#include "app/AboutBox.h"

#include "widgets/Placement.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace tabulon {

namespace {

// The about box keeps the metrics of a classic dialog: a 32-pixel icon and
// a 75 × 25 button.
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

QFont boxFont()
{
    return QFont(QStringLiteral("Arial"), 10);
}

QIcon aboutIcon()
{
    const QIcon set = QApplication::windowIcon();
    return set.isNull() ? applicationIcon() : set;
}

int bottomOf(const QWidget* w)
{
    return w->y() + w->height();
}

// Centred on the screen each time it is shown, frame included.
class AboutDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        placement::centreOnScreen(this, parentWidget());
    }
};

}  // namespace

std::unique_ptr<QDialog> buildAboutBox(const std::optional<VersionInfo>& info, QWidget* parent)
{
    if (!info)
        return nullptr;

    std::unique_ptr<QDialog> box = std::make_unique<AboutDialog>(parent);
    box->setObjectName(QStringLiteral("AboutBox"));
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box->setFont(boxFont());
    box->setWindowTitle(QStringLiteral("О программе"));

    auto* image = new QLabel(box.get());
    image->setObjectName(QStringLiteral("iconLabel"));
    const QIcon icon = aboutIcon();
    image->setPixmap(icon.pixmap(QSize(kIconSize, kIconSize), box->devicePixelRatioF()));
    image->setGeometry(10, 10, kIconSize, kIconSize);
    const int labelLeft = image->x() + image->width() + 10;

    struct Line {
        const char* key;
        QString prefix;
    };
    const Line lines[] = {
        {"ProductName", QString()},
        {"FileVersion", QStringLiteral("Версия: ")},
        {"CompanyName", QStringLiteral("Автор: ")},
        {"Author", QStringLiteral("Автор: ")},
    };

    QWidget* previous = image;
    int width = 10;
    for (const Line& line : lines) {
        const QString key = QString::fromLatin1(line.key);
        const auto it = info->strings.constFind(key);
        // A value of one character is a placeholder left in the resource,
        // not something to show.
        if (it == info->strings.constEnd() || it->size() <= 1)
            continue;
        auto* label = new QLabel(line.prefix + *it, box.get());
        label->setObjectName(QStringLiteral("lbl") + key);
        QFont font = boxFont();
        int top = bottomOf(previous) + 5;
        if (key == QLatin1String("ProductName")) {
            font.setBold(true);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
            label->setPalette(palette);
            top = image->y();
        }
        label->setFont(font);
        label->move(labelLeft, top);
        label->adjustSize();
        if (label->x() + label->width() + 20 > width)
            width = label->x() + label->width() + 20;
        previous = label;
    }
    const int height = bottomOf(previous) + 85;

    auto* ok = new QPushButton(QStringLiteral("Ok"), box.get());
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setFont(boxFont());
    ok->setDefault(true);
    ok->setGeometry(qRound(width / 2.0 - kButtonWidth / 2.0), height - 60, kButtonWidth, kButtonHeight);
    QObject::connect(ok, &QPushButton::clicked, box.get(), &QDialog::accept);

    // A raised rule across the box, 10 pixels above the button, separates it
    // from the text.
    auto* bevel = new QFrame(box.get());
    bevel->setObjectName(QStringLiteral("bevel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Raised);
    bevel->setGeometry(0, height - 70, width, 2);

    box->setFixedSize(width, height);
    return box;
}

void showAboutBox(QWidget* parent)
{
    const std::unique_ptr<QDialog> box = buildAboutBox(readVersionInfo(), parent);
    if (box)
        box->exec();
}

}  // namespace tabulon
