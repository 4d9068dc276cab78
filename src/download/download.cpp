#include "download.h"

#include "core/manager.h"

// Filled in with the download.
DownloadReport downloadData(Manager &) { return {}; }
void stepDownloadBlock(Manager &, int) {}
int checkDownloadBlockNumber(Manager &) { return 0; }
