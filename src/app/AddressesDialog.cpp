#include "app/AddressesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tabulon {

namespace {

struct FieldText {
    const char* name;   // objectName
    const char* label;  // the form's label, also naming it in problems
    const char* hint;   // what the address is for
};

const FieldText kFields[] = {
    {"siteEdit", "Сайт гонок:", "Ссылки на профили игроков в книгах и коде для форума, загрузка данных профилей"},
    {"statsEdit", "Сайт статистики:", "Картинки призов в поздравлениях Blitz"},
    {"updateEdit", "Сервер обновлений:", "Проверка и загрузка новых версий программы"},
    {"donateEdit", "Сайт поддержки проекта:", "Страница, которую открывает «Поддержать проект»"},
};

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

AddressesDialog::AddressesDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addressesDialog"));
    setWindowTitle(QStringLiteral("Адреса сайтов"));

    questionLabel_ = new QLabel;
    questionLabel_->setObjectName(QStringLiteral("questionLabel"));
    questionLabel_->setWordWrap(true);
    questionLabel_->hide();

    auto* intro = new QLabel(QStringLiteral("Каждый адрес — http:// или https:// и имя сервера (с портом, "
                                            "если он нужен), без пути. Пустое поле — адрес не задан."));
    intro->setWordWrap(true);

    auto* form = new QFormLayout;
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromUtf8(kFields[i].name));
        edit->setToolTip(QString::fromUtf8(kFields[i].hint));
        edit->setPlaceholderText(QStringLiteral("http:// или https:// и имя сервера"));
        edit->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
        auto* hint = new QLabel(QString::fromUtf8(kFields[i].hint));
        hint->setWordWrap(true);
        QFont small = hint->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        hint->setFont(small);
        hint->setForegroundRole(QPalette::PlaceholderText);
        auto* column = new QVBoxLayout;
        column->setSpacing(1);
        column->addWidget(edit);
        column->addWidget(hint);
        form->addRow(QString::fromUtf8(kFields[i].label), column);
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(column)))
            label->setBuddy(edit);
        fields_[static_cast<std::size_t>(i)] = edit;
    }

    problemLabel_ = new QLabel;
    problemLabel_->setObjectName(QStringLiteral("problemLabel"));
    problemLabel_->setWordWrap(true);
    QPalette red = problemLabel_->palette();
    red.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
    problemLabel_->setPalette(red);
    problemLabel_->hide();

    auto* buttons = new QDialogButtonBox;
    saveButton_ = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setDefault(true);
    cancelButton_ = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &AddressesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AddressesDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(questionLabel_);
    column->addWidget(intro);
    column->addLayout(form);
    column->addWidget(problemLabel_);
    column->addWidget(buttons);
}

void AddressesDialog::setAddresses(const Addresses& addresses)
{
    accepted_ = addresses;
    const std::string* values[] = {&addresses.site, &addresses.stats, &addresses.update, &addresses.donate};
    for (int i = 0; i < 4; ++i)
        fields_[static_cast<std::size_t>(i)]->setText(fromUtf8(*values[i]));
    problemLabel_->hide();
}

void AddressesDialog::setQuestion(const QString& question, Field missing)
{
    questionLabel_->setText(question);
    questionLabel_->setVisible(!question.isEmpty());
    if (question.isEmpty()) {
        saveButton_->setText(QStringLiteral("Сохранить"));
        cancelButton_->setText(QStringLiteral("Отмена"));
        return;
    }
    saveButton_->setText(QStringLiteral("Сохранить и продолжить"));
    cancelButton_->setText(QStringLiteral("Продолжить без адреса"));
    fields_[missing]->setFocus();
}

void AddressesDialog::accept()
{
    Addresses typed;
    std::string* values[] = {&typed.site, &typed.stats, &typed.update, &typed.donate};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* edit = fields_[static_cast<std::size_t>(i)];
        std::string problem;
        *values[i] = normaliseBaseAddress(edit->text().toStdString(), problem);
        if (!problem.empty()) {
            QString name = QString::fromUtf8(kFields[i].label);
            name.chop(1);  // the colon
            problemLabel_->setText(QStringLiteral("%1: %2.").arg(name, fromUtf8(problem)));
            problemLabel_->show();
            edit->setFocus();
            edit->selectAll();
            return;
        }
        edit->setText(fromUtf8(*values[i]));
    }
    accepted_ = typed;
    problemLabel_->hide();
    QDialog::accept();
}

}  // namespace tabulon
