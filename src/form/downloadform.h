#pragma once

#include "core/outcome.h"
#include "download/download.h"

#include <optional>

class Manager;

// The "Download Data" tab: its block, its "+" and "-", and "Ok".

// What "Ok" asks for: the block to download (a message when it is not a
// block), the download folder and the port chosen now. Nothing, with the
// outcome in `refused`, while another operation runs or when the block is
// not one.
std::optional<DownloadRequest> downloadRequest(Manager &m, Outcome *refused);
// "Ok" while a download runs: disabled once its request is taken (pass it
// to the download as it starts), enabled again once the unit was done with,
// left disabled after a download that ended early until a folder is
// confirmed again.
void downloadStarted(Manager &m);
void downloadFinished(Manager &m, const DownloadReport &report);
// "Ok": the request, the download, the button after it.
DownloadReport downloadData(Manager &m);

// "+" (delta 1) and "-" (delta -1) beside the block to download.
void stepDownloadBlock(Manager &m, int delta);
// Leaving the block to download: the message when it is empty or outside 1..30.
// The block number, or 0 after the message.
int checkDownloadBlockNumber(Manager &m);
