#pragma once

class QSqlQuery;

// The archive's upgrade to version 3, inside its write transaction: each
// survey's fingerprint worked out again (surveyFingerprint: what the export
// files carry decides it), the surveys that now share one merged into the
// one kept (a download before an import, then the oldest: its raw readings
// stay as they are), the copies' downloads moved to it, and the baselines
// and exclusions that named a survey by its old fingerprint renamed.
bool mergeCopies(QSqlQuery &q);
