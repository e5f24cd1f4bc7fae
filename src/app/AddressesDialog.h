#pragma once
// "Адреса сайтов": the four base addresses the program builds its links and
// requests on, typed and checked in one place. It also asks for an address
// a run or an export needs: then it says why, and cancelling goes on
// without it.

#include "settings/Settings.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tabulon {

class AddressesDialog : public QDialog {
    Q_OBJECT
public:
    enum Field { Site, Stats, Update, Donate };

    explicit AddressesDialog(QWidget* parent = nullptr);

    void setAddresses(const Addresses& addresses);
    // The addresses as accepted: each one normalised.
    Addresses addresses() const { return accepted_; }

    // Asking for what a run or an export needs: `question` says what is
    // missing, `missing` gets the focus; the cancel button then goes on
    // without the address. An empty question is the plain dialog.
    void setQuestion(const QString& question, Field missing);

    QLineEdit* field(Field f) const { return fields_[f]; }

public slots:
    // Checks every field; the first that is no base address is named and
    // keeps the dialog open.
    void accept() override;

private:
    std::array<QLineEdit*, 4> fields_{};
    QLabel* questionLabel_ = nullptr;
    QLabel* problemLabel_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    Addresses accepted_;
};

}  // namespace tabulon
