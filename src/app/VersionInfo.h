#pragma once
// The program's version information as the about box and the start-up log
// show it: the file version as four numbers and a table of named strings
// (product name, author...), all taken from the version the build generates.

#include <QIcon>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

namespace tabulon {

struct VersionInfo {
    // major, minor, release, build; absent when not known.
    std::optional<std::array<quint16, 4>> fileVersion;
    QMap<QString, QString> strings;  // key → value, e.g. "ProductName" → "Tabulon"
};

// The running program's version information.
VersionInfo programVersionInfo();

// "6.5.0.3" from the four numbers, or "" without them.
QString fileVersionText(const std::optional<VersionInfo>& info);

// The running program's file version, "6.5.0.3". Never fails.
QString getFileVersionString();

// The application icon shipped with the program (several sizes).
QIcon applicationIcon();

}  // namespace tabulon
