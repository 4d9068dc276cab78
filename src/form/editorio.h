#pragma once

#include "core/blockheader.h"
#include "core/headerfields.h"

#include <QString>
#include <QStringList>

class Manager;

// One field as the editor holds it (the depth: its whole metres followed by
// its tenths).
QString editorText(const Manager &m, const HeaderFieldInfo &info);
// A field's text into the editor (the depth split over metres and tenths),
// cut to what the editor shows.
void setEditorText(Manager &m, const HeaderFieldInfo &info, const QString &text);
// The ten header fields as the editor shows them, in table order.
QStringList headerEditorTexts(const Manager &m);
// The header the editor holds: the working header with the ten header
// fields as the editor shows them.
BlockHeader editorHeader(const Manager &m);

// Transfers between the header editor's fields and the header file, always
// through the one working header.
enum class Fields { All, HeaderOnly };

// The fields into `workingHeader` and that into record `block` (the editor's
// current block unless given). HeaderOnly leaves the five channel fields as
// `workingHeader` held them. False when the file could not be written.
bool saveEditorHeader(Manager &m, Fields which);
bool saveEditorHeader(Manager &m, Fields which, int block);

// Record n into `workingHeader` (kept as it was when the read fails) and the
// editor's fields from it. HeaderOnly leaves the channel values as they are.
// Returns whether the record could be read. The editor's block is not touched.
bool loadEditorHeader(Manager &m, int n, Fields which);
// The editor on block n as it shows a block: record n into all its fields,
// n in its block, `currentBlock` naming it; a save of the editor then
// rewrites the record unchanged. Returns whether the record could be read.
bool showBlock(Manager &m, int n);
// The editor's fields from `workingHeader` as it stands.
void showWorkingHeader(Manager &m, Fields which);
// The editor's block field and `currentBlock` on block n (nothing else).
void nameBlock(Manager &m, int n);

// All 30 default headers into the header file.
bool writeDefaultHeaders(Manager &m);

// Start-up of the header editor: block 1, "01", the default headers, block 1 shown.
void startHeaders(Manager &m);

// The header file's messages, for the form's header file.
void reportHeaderFileUnreadable(Manager &m);
void reportHeaderFileUnwritable(Manager &m);
