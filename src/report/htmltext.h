#pragma once

#include <QString>

// Text from the archive made safe for a web page, and names of files that
// are safe whatever a tube is called.

// The text with &, <, >, " and ' written as character references, and
// control characters (which HTML does not allow) as U+FFFD: a client called
// "<script>" shows as that text.
QString htmlText(const QString &text);

// The file name of a tube's page: lower-case ASCII letters, digits and "-"
// taken from the names, then a short hash of the exact names (blanks
// included), so two tubes never share a page: "acme-sp-northdam-t12-3f9a1c2e.html".
QString tubePageFileName(const QString &client, const QString &site, const QString &tube);
