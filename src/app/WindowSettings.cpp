/*
 * Guards one settings file between the window's start and its closing. Start-up reads the file and
 * records whether it was unreadable; both writes consult that flag, so readAtStart has to run
 * before them. Each write loads the file again and applies its values to that fresh copy, not to
 * the one handed out at start.
 */
#include "app/WindowSettings.h"

#include "common/FileIo.h"

#include <QStringList>

namespace tabulon {

WindowSettings::WindowSettings(std::filesystem::path file, std::function<void(const QString& text)> tell)
    : file_(std::move(file)), tell_(std::move(tell))
{
}

StartSettings WindowSettings::readAtStart(const std::vector<CountField>& counts, IniFile& ini)
{
    IniFile::LoadResult loaded;
    ini = IniFile::load(file_, &loaded);
    StartSettings start = readStartSettings(ini, counts);
    if (loaded.status == IniFile::LoadResult::Status::Unreadable) {
        unreadable_ = true;
        // Put first, so the message opens with the reason the defaults are in use.
        start.problems.insert(start.problems.begin(),
                              loaded.message +
                                  " Программа работает с настройками по умолчанию и не изменит этот файл.");
    }
    tell(start.problems);
    return start;
}

void WindowSettings::tell(const std::vector<std::string>& problems)
{
    QStringList lines;
    // insert() reports true only for a text not yet in the set, so a repeat adds no line.
    for (const auto& p : problems)
        if (told_.insert(p).second)
            lines << QString::fromStdString(p);
    if (!lines.isEmpty())
        tell_(lines.join('\n'));
}

bool WindowSettings::writeOnClose(const WindowState& state) const
{
    // Told at start; what the file holds is not written over.
    if (unreadable_)
        return true;
    IniFile ini = IniFile::load(file_);
    // The qualifier is needed: inside the class the plain name finds this member, not the free
    // function.
    tabulon::writeOnClose(ini, state);
    return ini.save(file_);
}

bool WindowSettings::writeAddresses(const Addresses& addresses) const
{
    // Unlike on closing, this is reported as false, since the addresses just entered are not kept.
    if (unreadable_)
        return false;
    IniFile ini = IniFile::load(file_);
    tabulon::writeAddresses(ini, addresses);
    return ini.save(file_);
}

QString WindowSettings::writeFailure() const
{
    return QStringLiteral("Не удалось сохранить настройки в файл ") + QString::fromStdString(pathText(file_));
}

}  // namespace tabulon
