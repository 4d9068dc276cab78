#pragma once

#include "core/outcome.h"

#include <QString>
#include <QStringList>

class Manager;

// What a download left behind, for the front ends.
struct DownloadReport
{
    Outcome outcome = Outcome::Done;
    QStringList files;      // the export files written
    int skippedHeaderLines = 0;
    int skippedReadingLines = 0;
};

// "Ok" of the "Download Data" tab.
DownloadReport downloadData(Manager &m);
// "+" (delta 1) and "-" (delta -1) beside numblocco.
void stepDownloadBlock(Manager &m, int delta);
// numblocco losing the focus: the message when it is empty or outside 1..30.
int checkDownloadBlockNumber(Manager &m);
