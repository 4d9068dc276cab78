#pragma once

#include "sitepages.h"

#include <QString>
#include <functional>
#include <optional>

// Writes a published site into a folder so that whoever reads the folder
// (a web server, a browser) never sees half a site: the pages go into a new
// folder beside it, which then takes the folder's place in one step. The
// folder is written only when it is missing, empty, or an earlier publish
// (it holds the mark file ".marvolex-site"); anything else is refused and
// left as it is.

struct SitePublish
{
    enum class Outcome { Done, Refused, Failed };
    Outcome outcome = Outcome::Done;
    QString message; // what went wrong, naming the folder
    int pages = 0;   // tube pages written
};

inline constexpr const char *siteMarkName = ".marvolex-site";

// Why `dir` may not receive a site ("is not empty and holds no earlier
// publish"); empty when it may.
QString siteFolderRefusal(const QString &dir);

// The site of `rows` into `dir`. `historyOf(i)` gives the history of row i
// (nothing: the publish fails with `*why`); `progress(done, total)` is
// called after each page.
SitePublish publishSite(const QString &dir, const SiteInfo &site, const QList<TubeOverviewRow> &rows,
                        const std::function<std::optional<TubeHistory>(qsizetype row, QString *why)> &historyOf,
                        const std::function<void(int done, int total)> &progress = {});
