#pragma once

#include "core/outcome.h"
#include "download/pendingexport.h"
#include "download/survey.h"

#include <QString>
#include <QStringList>

#include <functional>

class Unit;

// What a download left behind, for the front ends.
struct DownloadReport
{
    Outcome outcome = Outcome::Done;
    QStringList files;      // the export files written
    int skippedHeaderLines = 0;
    int skippedReadingLines = 0;
    int readingLines = 0;    // the reading lines the depth needs (at most 240)
    QStringList unwritten;   // export files that could not be put in place; the earlier ones stay
    bool incompleteNames = false; // the files carry the incomplete mark (nothing was replaced)
    // Everything read, the missing lines with their reasons; filled as far
    // as the download got.
    Survey survey;
    // The files of another survey (another date or time) that this one's
    // replaced, as they were.
    ReplacedFiles replaced;
};

// What a download reads and where its files go: the block (1..30), the
// folder and the port option ("Com n") it opens.
struct DownloadRequest
{
    int block = 1;
    QString folder;
    int port = 1;
};

// Called once a download's request is taken, before the port is opened.
using DownloadStarted = std::function<void()>;

// One block's survey into export files in the request's folder. The file
// names being written and the memory addresses read are shown to the operator;
// the lines read go to the operator's progress.
DownloadReport download(Unit &unit, const DownloadRequest &request, const DownloadStarted &started = {});

// The message for a download that ended with lines skipped: the counts, the
// depths of the missing reading lines and the files written.
QString skippedLinesText(const DownloadReport &report);
