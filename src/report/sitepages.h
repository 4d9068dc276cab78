#pragma once

#include "survey/overview.h"
#include "survey/tube.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The pages of a published site: plain HTML with inline SVG and one
// stylesheet, nothing loaded from elsewhere and no script, so the site works
// opened from disk and from any static web server. Every text from the
// archive is escaped.

struct SiteInfo
{
    QString archiveName; // the archive's file name (or server address without password)
    QDateTime made;      // when the site was made (local time)
    QString filter;      // the tubes' filter, empty for all
};

inline constexpr const char *siteStylesheetName = "style.css";
inline constexpr const char *siteIndexName = "index.html";

// "style.css"
QByteArray siteStylesheet();
// "index.html": the overview table, the archive's name and when the site
// was made; each tube links to its page (tubePageFileName).
QByteArray siteIndexPage(const SiteInfo &site, const QList<TubeOverviewRow> &rows);
// A tube's page: its state, its settings, the cumulative A, B and resultant
// profiles and the time history as SVG (levels as lines, the newest survey
// bold), and the table of its surveys.
QByteArray siteTubePage(const SiteInfo &site, const TubeOverviewRow &row, const TubeHistory &history);
