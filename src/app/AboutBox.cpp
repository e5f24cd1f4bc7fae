#include "app/AboutBox.h"

#include "widgets/Placement.h"

#include <QApplication>
#include <QBoxLayout>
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

// The version resource's lines the box shows, each a label named after its
// key ("productNameLabel" …); the product name bold and dark blue.
void addVersionLines(const VersionInfo& info, QVBoxLayout* text, QWidget* box)
{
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

    for (const Line& line : lines) {
        const QString key = QString::fromLatin1(line.key);
        const auto it = info.strings.constFind(key);
        // A value of one character is a placeholder left in the resource,
        // not something to show.
        if (it == info.strings.constEnd() || it->size() <= 1)
            continue;
        auto* label = new QLabel(line.prefix + *it, box);
        label->setObjectName(key.left(1).toLower() + key.mid(1) + QStringLiteral("Label"));
        QFont font = boxFont();
        if (key == QLatin1String("ProductName")) {
            font.setBold(true);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
            label->setPalette(palette);
        }
        label->setFont(font);
        text->addWidget(label);
    }
}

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

    // The text column sits 10 pixels from the icon and 20 from the right
    // edge; below the text come 15 pixels, the rule, the button and 35
    // pixels of margin, 85 in all.
    auto* outer = new QVBoxLayout(box.get());
    outer->setContentsMargins(0, 10, 0, 35);
    outer->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(10, 0, 20, 0);
    top->setSpacing(10);
    outer->addLayout(top);

    auto* image = new QLabel(box.get());
    image->setObjectName(QStringLiteral("iconLabel"));
    const QIcon icon = aboutIcon();
    image->setPixmap(icon.pixmap(QSize(kIconSize, kIconSize), box->devicePixelRatioF()));
    image->setFixedSize(kIconSize, kIconSize);
    top->addWidget(image, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(5);
    top->addLayout(text, 1);

    addVersionLines(*info, text, box.get());
    text->addStretch(1);

    // A raised rule across the box, 10 pixels above the button, separates it
    // from the text.
    outer->addSpacing(15);
    auto* bevel = new QFrame(box.get());
    bevel->setObjectName(QStringLiteral("bevel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Raised);
    bevel->setFixedHeight(2);
    outer->addWidget(bevel);
    outer->addSpacing(8);

    auto* ok = new QPushButton(QStringLiteral("Ok"), box.get());
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setFont(boxFont());
    ok->setDefault(true);
    ok->setFixedSize(kButtonWidth, kButtonHeight);
    outer->addWidget(ok, 0, Qt::AlignHCenter);
    QObject::connect(ok, &QPushButton::clicked, box.get(), &QDialog::accept);

    // Fixed at what the text needs; laid out now, so the box has its size
    // before it is shown.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->activate();
    return box;
}

void showAboutBox(QWidget* parent)
{
    const std::unique_ptr<QDialog> box = buildAboutBox(programVersionInfo(), parent);
    if (box)
        box->exec();
}

}  // namespace tabulon
