/*
 * Handles work done before any window opens: spotting arguments that only ask for text, and
 * opening the archive named at start while refusing server addresses that carry a password.
 */
#include "startup.h"

#include "archive/archive.h"
#include "archive/serveraddress.h"

#include <QFileInfo>

#include <cstring>

bool asksOnlyForText(int argc, char *argv[])
{
    // Starting at 1 skips the program name, and "--" ends the search, so "prog -- -h" gives false.
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--") == 0)
            return false;
        for (const char *o : {"-h", "--help", "-help", "--help-all", "-v", "--version", "-version"})
            if (std::strcmp(a, o) == 0)
                return true;
    }
    return false;
}

QString refusedArchive(const QString &location)
{
    if (!Archive::isServerAddress(location) || !addressCarriesPassword(location))
        return {};
    // The archive's own sentence, with the address as "bob:***@".
    Archive refused;
    const auto opened = refused.open(location);
    return opened ? QString() : opened.error().sentence;
}

bool openGivenArchive(Archive &store, const QString &location, QString *error)
{
    // An empty location means the default archive file.
    const QString where = location.isEmpty() ? Archive::defaultPath() : location;
    if (const QString refused = refusedArchive(where); !refused.isEmpty()) {
        *error = refused;
        return false;
    }
    // A missing file is reported by name before open is tried.
    if (!Archive::isServerAddress(where) && !QFileInfo::exists(where)) {
        *error = QStringLiteral("there is no archive %1").arg(maskedAddress(where));
        return false;
    }
    if (const auto opened = store.open(where); !opened) {
        *error = opened.error().sentence;
        return false;
    }
    return true;
}
