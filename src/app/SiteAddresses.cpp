/*
 * Holds the current base addresses and sends each change through one path. askForMissing() gathers
 * what a competition lacks and calls edit(), which shows the dialog through the window services;
 * only an accepted dialog reaches apply(), which updates the copy in memory, announces it and then
 * tries to save it. The services and settings are held by reference and must outlive this object,
 * which the window owns as its QObject parent.
 */
#include "app/SiteAddresses.h"

#include "app/AddressesDialog.h"
#include "app/WindowServices.h"
#include "app/WindowSettings.h"
#include "common/FileIo.h"
#include "registry/Competition.h"

#include <QStringList>

namespace tabulon {

namespace {

const char* const kNoSiteQuestion = "Адрес сайта гонок не задан: ссылки на профили в книге и в коде для "
                                    "форума будут без адреса сайта, а данные профилей не загрузятся.";
const char* const kNoStatsSiteQuestion =
    "Адрес сайта статистики не задан: картинки призов в поздравлениях будут без адреса сайта.";

}  // namespace

SiteAddresses::SiteAddresses(const Addresses& start, WindowServices& services, WindowSettings& settings,
                             QWidget* window)
    : QObject(window), addresses_(start), services_(services), settings_(settings), window_(window)
{
}

void SiteAddresses::askForMissing(const Competition& competition)
{
    QStringList missing;
    int field = AddressesDialog::Site;
    if (competition.usesSite() && addresses_.site.empty())
        missing << QString::fromUtf8(kNoSiteQuestion);
    if (competition.usesStatsSite && addresses_.stats.empty()) {
        // Focus goes to the first empty field: Stats only when the site address is not missing
        // too.
        if (missing.isEmpty())
            field = AddressesDialog::Stats;
        missing << QString::fromUtf8(kNoStatsSiteQuestion);
    }
    if (missing.isEmpty())
        return;
    missing << QStringLiteral("Укажите адрес или продолжите без него.");
    // The result is ignored on purpose: a cancelled dialog leaves the addresses as they were and
    // the caller carries on.
    edit(missing.join('\n'), field);
}

bool SiteAddresses::edit(const QString& question, int missing)
{
    const std::optional<Addresses> edited = services_.editAddresses(window_, addresses_, question, missing);
    if (!edited)
        return false;
    apply(*edited);
    return true;
}

void SiteAddresses::apply(const Addresses& edited)
{
    addresses_ = edited;
    // Emitted before saving, so the new addresses take effect for this session even if the file
    // cannot be written.
    emit changed(addresses_);
    if (settings_.unreadable()) {
        services_.error(QStringLiteral("Адреса будут действовать до закрытия программы: файл настроек ") +
                        QString::fromStdString(pathText(settings_.file())) +
                        QStringLiteral(" не прочитан, и он не изменяется."));
        return;
    }
    if (!settings_.writeAddresses(addresses_))
        services_.error(settings_.writeFailure());
}

}  // namespace tabulon
