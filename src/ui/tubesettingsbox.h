#pragma once

#include "survey/tube.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

// The tube's settings as the Tube window edits them in place: the baseline,
// K, reduction, fixed end, azimuth, stable range, levels and survey
// interval, each with its unit beside it. What is typed is handed on
// (settingTyped(), baselineChosen()); what holds is shown again by fill().
class TubeSettingsBox : public QWidget
{
    Q_OBJECT
public:
    explicit TubeSettingsBox(QWidget *parent);

    // The settings as they hold, the units as the history's values have them.
    void fill(const TubeSettings &settings, const TubeHistory &history);
    // The width every caption, box and unit needs to be read whole.
    int wholeWidth() const;

signals:
    // A box was left with a text that differs from the setting's, or a choice made.
    void settingTyped(const QString &key, const QString &value);
    // 0: none set (the oldest survey).
    void baselineChosen(qint64 id);

private:
    TubeSettings m_settings;
    QHash<QString, QLineEdit *> m_boxes;
    QHash<QString, QLabel *> m_units;
    QComboBox *m_reduction = nullptr;
    QComboBox *m_fixedEnd = nullptr;
    QComboBox *m_baseline = nullptr;
    bool m_filling = false;
};
