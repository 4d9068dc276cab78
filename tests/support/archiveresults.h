#pragma once

// The archive's results as the tests check them: a result that must hold
// its value fails the test with the archive's own sentence. Only for tests
// that link the archive.

#include "archive/archiveerror.h"

#include <QString>
#include <QTest>

// The sentence of a failed result; empty when it holds its value.
template <typename T>
QString whyNot(const ArchiveResult<T> &result)
{
    return result ? QString() : result.error().sentence;
}

// The test fails, saying why, unless `result` holds its value.
#define ARCHIVE_VERIFY(result)                                                                                         \
    do {                                                                                                               \
        const auto &archiveResult_ = (result);                                                                         \
        QVERIFY2(archiveResult_.has_value(), qPrintable(QLatin1String(#result) + QStringLiteral(": ") + whyNot(archiveResult_)));     \
    } while (false)
