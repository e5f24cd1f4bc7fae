#pragma once
// The main window's settings file: what it holds at start, each value that
// could not be used told once, and the writes on closing and of the
// addresses. A file that is there but cannot be read is never written over.

#include "settings/Settings.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tabulon {

class WindowSettings {
public:
    // `tell` shows a problem's text (later, when the window is up).
    WindowSettings(std::filesystem::path file, std::function<void(const QString& text)> tell);

    const std::filesystem::path& file() const { return file_; }
    IniFile load() const { return IniFile::load(file_); }
    bool unreadable() const { return unreadable_; }

    // What the window takes at start; `counts` are the count fields that show
    // the file's values from the start. Its problems are told; `ini` gets
    // the file as read.
    StartSettings readAtStart(const std::vector<CountField>& counts, IniFile& ini);
    // Each problem once per program run, all new ones in one message.
    void tell(const std::vector<std::string>& problems);

    // On closing and on "Назад"; true when written or not to be written.
    bool writeOnClose(const WindowState& state) const;
    // The addresses as the dialog saved them; false when not written.
    bool writeAddresses(const Addresses& addresses) const;
    // "Не удалось сохранить настройки в файл …".
    QString writeFailure() const;

private:
    std::filesystem::path file_;
    std::function<void(const QString&)> tell_;
    bool unreadable_ = false;
    std::set<std::string> told_;
};

}  // namespace tabulon
