/*
 * Turns the generated version constants into the table and text the program shows, and loads its
 * icon from the embedded resources.
 */
#include "app/VersionInfo.h"

#include "version/Version.h"

// The icons live in a static library: without an explicit reference the
// linker may drop their registration, so it is pulled in before first use.
static void initIconResource()
{
    static const bool done = [] {
        // Kept outside the namespace because Q_INIT_RESOURCE does not work inside one; the static
        // makes it run once.
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

namespace tabulon {

VersionInfo programVersionInfo()
{
    VersionInfo info;
    // Brace initialisation allows no narrowing, so each part must fit in 16 bits, 0 to 65535.
    info.fileVersion = std::array<quint16, 4>{kProgramVersionParts[0], kProgramVersionParts[1], kProgramVersionParts[2],
                                              kProgramVersionParts[3]};
    const QString version = QString::fromLatin1(kProgramVersion);
    // QMap sorts by key, so a walk over it starts with CompanyName, not in the order written here.
    info.strings = {
        {QStringLiteral("ProductName"), QString::fromUtf8(kProductName)},
        {QStringLiteral("FileDescription"), QString::fromUtf8(kProductName)},
        {QStringLiteral("FileVersion"), version},
        {QStringLiteral("ProductVersion"), version},
        {QStringLiteral("CompanyName"), QString::fromUtf8(kProgramAuthor)},
        {QStringLiteral("InternalName"), QStringLiteral("tabulon")},
        {QStringLiteral("OriginalFilename"), QStringLiteral("tabulon")},
    };
    return info;
}

QString fileVersionText(const std::optional<VersionInfo>& info)
{
    if (!info || !info->fileVersion)
        return QString();
    const auto& v = *info->fileVersion;
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

QString getFileVersionString()
{
    return fileVersionText(programVersionInfo());
}

QIcon applicationIcon()
{
    // Must come before addFile(), whose ":/" paths resolve only once the resource is registered.
    initIconResource();
    QIcon icon;
    for (int size : {16, 32, 48, 128})
        icon.addFile(QStringLiteral(":/app/icons/tabulon-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace tabulon
