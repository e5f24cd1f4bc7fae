#pragma once
// What the main window asks of the desktop: file dialogs, message boxes,
// the program that opens a written file, the addresses dialog, a fresh
// instance. Tests answer in the desktop's place.

#include "settings/Settings.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tabulon {

// What the window asks of the desktop; tests answer in its place.
struct WindowServices {
    // The first race file, or "" when cancelled.
    std::function<QString(QWidget* parent, const QString& folder)> pickRaceFile;
    // The file to save to, or "" when cancelled; `table` for the
    // Pentathlon table, else a workbook.
    std::function<QString(QWidget* parent, bool table, const QString& proposed)> pickSaveFile;
    // The PNG file to save the chart to, or "" when cancelled.
    std::function<QString(QWidget* parent, const QString& proposed)> pickImageFile;
    std::function<void(const QString& text)> message;
    std::function<void(const QString& text)> error;
    // A message naming a file, with a button that opens `folder`.
    std::function<void(const QString& text, const QString& folder)> messageWithFolder;
    // A message about an address not set, with a button to the addresses
    // dialog: true when the organiser chose it.
    std::function<bool(const QString& text)> addressMessage;
    // Opens a written file with the desktop's application for it; `done`
    // comes later, on the window's thread, telling whether a program took
    // the file.
    std::function<void(const QString& path, std::function<void(bool opened)> done)> openFile;
    // The addresses dialog over `parent`, filled with `current`: the
    // addresses saved, or nothing when cancelled. `question` (maybe empty)
    // says which address a run or an export is missing; `missing` is its
    // field (AddressesDialog::Field).
    std::function<std::optional<Addresses>(QWidget* parent, const Addresses& current, const QString& question,
                                           int missing)>
        editAddresses;
    // Starts a fresh instance of the program.
    std::function<bool()> startAgain;

    static WindowServices desktop(QWidget* parent);
};

}  // namespace tabulon
