#pragma once

#include "core/operator.h"

#include <QList>
#include <QPair>
#include <QStringList>

// The operator as the tests play it: every message is recorded, confirmations
// are answered from a script (OK unless told otherwise), busy changes are kept.
class RecordingOperator : public Operator
{
public:
    QStringList alerts;
    QStringList notices;
    QStringList confirmations;
    QList<bool> answers;      // answers to the next confirmations; OK when empty
    bool busy = false;
    int busyShown = 0;        // how often the indicator was shown
    QList<QPair<int, int>> progressSteps;
    QStringList exportFiles;  // the export file shown, each time it changed
    QString memoryAddress;    // the last memory address shown

    void alert(const QString &text) override { alerts << text; }
    void notice(const QString &text) override { notices << text; }
    bool confirm(const QString &text) override
    {
        confirmations << text;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    void setBusy(bool on) override
    {
        if (on && !busy)
            ++busyShown;
        busy = on;
    }
    void progress(int done, int total) override { progressSteps << qMakePair(done, total); }
    void showExportFile(const QString &path) override
    {
        if (path != (exportFiles.isEmpty() ? QString() : exportFiles.last()))
            exportFiles << path;
    }
    void showMemoryAddress(const QString &address) override { memoryAddress = address; }

    void clear()
    {
        alerts.clear();
        notices.clear();
        confirmations.clear();
        answers.clear();
        busyShown = 0;
        progressSteps.clear();
        exportFiles.clear();
        memoryAddress.clear();
    }
};
