#pragma once
// The base addresses the window works with: asked for where a run or an
// export needs one that is empty, edited in "Адреса сайтов", kept in the
// settings file. Whoever uses them listens to `changed`.

#include "settings/Settings.h"

#include <QObject>
#include <QString>

class QWidget;

namespace tabulon {

struct Competition;
struct WindowServices;
class WindowSettings;

class SiteAddresses : public QObject {
    Q_OBJECT
public:
    SiteAddresses(const Addresses& start, WindowServices& services, WindowSettings& settings, QWidget* window);

    const Addresses& current() const { return addresses_; }

    // Asks, in the addresses dialog, for what `competition`'s links need
    // while it is empty; cancelling goes on without it.
    void askForMissing(const Competition& competition);
    // The dialog with `question` on top (maybe empty) and `missing`
    // (AddressesDialog::Field) focused; true when saved.
    bool edit(const QString& question, int missing);

signals:
    void changed(const Addresses& addresses);

private:
    void apply(const Addresses& edited);

    Addresses addresses_;
    WindowServices& services_;
    WindowSettings& settings_;
    QWidget* window_;
};

}  // namespace tabulon
