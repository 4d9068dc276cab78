/*
 * Writes the window's edits to the archive and, only once they are stored, updates m_settings and
 * works the history out again. store() is the one route for setting writes; on failure it reports
 * in the status line and to the operator when there is one. applySetting tries a change on a copy
 * and checks that it reads and has no conflict before storing. The exclusion, correction and
 * baseline paths first get a write from TubeSettingsStore and pass it to store(). Each path ends
 * in recompute() or showHistory(), which refill and redraw.
 */
#include "tubewindow.h"

#include "tubesettingsbox.h"

#include "core/operator.h"

// What the Tube window writes to the archive: the settings typed, the
// baseline chosen, a survey left out or taken in, the terms corrected for a
// survey. Each is stored first; the history is worked out again only once
// it is.

bool TubeWindow::store(const QList<TubeSettingsStore::TubeWrite> &writes)
{
    // Each write pairs a key with an optional text; std::nullopt is what applySetting sends for a
    // blank value.
    const auto stored = TubeSettingsStore(m_archive).setTubeSettings(m_tube, writes);
    if (stored)
        return true;
    const QString text = QStringLiteral("Attention: the tube settings were not stored: ") + stored.error().sentence;
    say(text, true);
    if (m_op)
        m_op->alert(text);
    return false;
}

bool TubeWindow::applySetting(const QString &key, const QString &value)
{
    // Working on a copy leaves m_settings untouched whenever any later step fails.
    TubeSettings tried = m_settings;
    QString why;
    if (!applyTubeSetting(tried, key, value, &why)) {
        say(why, true);
        // Refilling drops the rejected text from its box.
        m_settingsBox->fill(m_settings, m_history); // the box shows what holds
        return false;
    }
    if (const QString conflict = tubeSettingsConflict(tried); !conflict.isEmpty()) {
        say(QStringLiteral("Attention: ") + conflict, true);
        m_settingsBox->fill(m_settings, m_history);
        return false;
    }
    // The stored text is the setting as it reads back from tried, not the raw text typed.
    const QString text = tubeSettingText(tried, key);
    // A value of only spaces clears the key.
    const bool cleared = value.trimmed().isEmpty();
    if (!store({{key, cleared ? std::nullopt : std::optional<QString>(text)}})) {
        m_settingsBox->fill(m_settings, m_history);
        return false;
    }
    // m_settings changes only after the archive accepted the write.
    m_settings = tried;
    say(cleared ? QStringLiteral("%1 cleared").arg(key) : QStringLiteral("%1 set to %2").arg(key, text));
    recompute();
    return true;
}

bool TubeWindow::setExcluded(qint64 id, bool excluded)
{
    TubeKey of;
    const auto w = TubeSettingsStore(m_archive).exclusionWrite(id, excluded, &of);
    // A write that cannot be formed is reported here, both in the status line and to the operator;
    // store() reports its own failures.
    if (!w) {
        say(QStringLiteral("Attention: ") + w.error().sentence, true);
        if (m_op)
            m_op->alert(QStringLiteral("Attention: ") + w.error().sentence);
        return false;
    }
    if (!store({*w}))
        return false;
    // The in-memory exclusions follow what was just stored.
    if (excluded)
        m_settings.excluded.insert(id);
    else
        m_settings.excluded.remove(id);
    say(QStringLiteral("Survey %1 %2").arg(id).arg(excluded ? QStringLiteral("left out of the history")
                                                             : QStringLiteral("taken into the history again")));
    recompute();
    return true;
}

bool TubeWindow::setCorrection(qint64 id, const CorrectionRequest &terms)
{
    TubeKey of;
    const auto w = TubeSettingsStore(m_archive).correctionWrite(id, terms, &of);
    // On either failure, showHistory() puts back the values that hold in the Corrections boxes.
    // Only a write that could not be formed is said here, since store() reports its own errors.
    if (!w || !store({*w})) {
        if (!w)
            say(QStringLiteral("Attention: ") + w.error().sentence, true);
        showHistory(); // the boxes show what holds
        return false;
    }
    const QString text = correctionText(terms);
    // An empty correctionText removes the survey's entry instead of keeping an empty one.
    if (text.isEmpty())
        m_settings.corrections.remove(id);
    else
        m_settings.corrections.insert(id, terms);
    say(text.isEmpty() ? QStringLiteral("Survey %1: bias corrected only").arg(id)
                       : QStringLiteral("Survey %1: %2 corrected").arg(id).arg(text));
    recompute();
    return true;
}

void TubeWindow::chooseBaseline(qint64 id)
{
    // An id of 0 clears the baseline key instead of naming a survey.
    if (id == 0) {
        if (store({{QLatin1String(tubekey::baseline), std::nullopt}}))
            m_settings.baseline.reset();
    } else {
        TubeKey of;
        const auto w = TubeSettingsStore(m_archive).baselineWrite(id, &of);
        if (w && store({*w}))
            m_settings.baseline = id;
    }
    // Runs even when a write failed, so the settings box is refilled from the unchanged
    // m_settings.
    recompute();
}

