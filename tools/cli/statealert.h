#pragma once

#include <QList>

class Archive;
struct CliContext;
struct TubeKey;

// After a download, an import or a sync: the state-change command
// (--on-state-change COMMAND, else the one this computer's settings keep)
// run for each of `tubes` whose state changed. Its messages go to standard
// error; they change no exit status.
void alertStateChanges(CliContext &c, Archive &archive, const QList<TubeKey> &tubes);
// The same for every tube of the archive (after a sync).
void alertEveryTube(CliContext &c, Archive &archive);
