/*
 * Builds a form of line boxes and choice lists, one per tube setting plus the baseline, and passes
 * the user's edits on as signals. fill() loads the held settings, the unit labels and the baseline
 * list into the widgets while m_filling is set, so loading them sends no signal. Each line box
 * sends settingTyped() only when its text differs from the text of the setting kept in m_settings.
 * m_boxes and m_units share the same keys, which lets wholeWidth() pair each box with its unit
 * label. Call fill() before wholeWidth(), since the unit labels are empty until fill() sets them.
 */
#include "tubesettingsbox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TubeSettingsBox::TubeSettingsBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tubeSettings"));
    auto *form = new QFormLayout(this);
    m_baseline = new QComboBox(this);
    m_baseline->setObjectName(QStringLiteral("tubeBaseline"));
    form->addRow(QStringLiteral("Baseline:"), m_baseline);
    // activated is sent only for a choice the user makes, not for setCurrentIndex(). Each item's
    // data is the survey id, and the first item's 0 means no baseline.
    connect(m_baseline, &QComboBox::activated, this, [this] {
        if (!m_filling)
            emit baselineChosen(m_baseline->currentData().toLongLong());
    });
    // Captures form by reference, so it may be called only inside this constructor. Its slot keeps
    // key as a pointer, so key must live as long as the box.
    auto line = [&](const char *key, const QString &caption, const QString &tip) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("tubeSetting_%1").arg(QLatin1String(key)));
        edit->setToolTip(tip);
        // Room for a value such as "25000" or "15.0-30.0" whatever the unit's length.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
        // The unit beside the box, as the history's values have it.
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        auto *unit = new QLabel(this);
        unit->setObjectName(QStringLiteral("tubeUnit_%1").arg(QLatin1String(key)));
        row->addWidget(unit);
        // The same key in m_units and m_boxes is what lets fill() set the unit and wholeWidth()
        // measure box and unit together.
        m_units.insert(QLatin1String(key), unit);
        form->addRow(caption, row);
        m_boxes.insert(QLatin1String(key), edit);
        // editingFinished also comes on Return or on leaving an unchanged box, so the comparison
        // with the held setting's text sends nothing when the user only tabs through. The
        // untrimmed text is what gets sent.
        connect(edit, &QLineEdit::editingFinished, this, [this, key, edit] {
            if (!m_filling && edit->text().trimmed() != tubeSettingText(m_settings, QLatin1String(key)))
                emit settingTyped(QLatin1String(key), edit->text());
        });
    };
    // Returns the combo so that fill() can select the held value. The signal carries the item's
    // text, such as "pairs".
    auto choice = [&](const char *key, const QString &caption, const QStringList &values) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("tubeSetting_%1").arg(QLatin1String(key)));
        combo->addItems(values);
        form->addRow(caption, combo);
        connect(combo, &QComboBox::activated, this, [this, key, combo] {
            if (!m_filling)
                emit settingTyped(QLatin1String(key), combo->currentText());
        });
        return combo;
    };
    line(tubekey::k, QStringLiteral("K:"), QStringLiteral("Probe constant, readings per unit of sine; empty: "
                                                          "values in reading units"));
    // The order of the items matters: fill() maps Pairs and Top to index 1, so "single" and
    // "bottom" must stay first.
    m_reduction = choice(tubekey::reduction, QStringLiteral("Reduction:"), {QStringLiteral("single"), QStringLiteral("pairs")});
    m_fixedEnd = choice(tubekey::fixedEnd, QStringLiteral("Fixed end:"), {QStringLiteral("bottom"), QStringLiteral("top")});
    line(tubekey::azimuth, QStringLiteral("A+ azimuth:"),
         QStringLiteral("Degrees, used when the header's north is blank or not a number"));
    line(tubekey::stable, QStringLiteral("Stable range:"),
         QStringLiteral("FROM-TO in metres (45.0-50.0): the bias-shift correction; empty: none"));
    line(tubekey::alert, QStringLiteral("Alert:"), QStringLiteral("Cumulative resultant, mm"));
    line(tubekey::alarm, QStringLiteral("Alarm:"), QStringLiteral("Cumulative resultant, mm"));
    line(tubekey::rateAlert, QStringLiteral("Rate alert:"), QStringLiteral("mm per day"));
    line(tubekey::rateAlarm, QStringLiteral("Rate alarm:"), QStringLiteral("mm per day"));
    line(tubekey::interval, QStringLiteral("Survey interval:"), QStringLiteral("Days between surveys; empty: none"));
}

void TubeSettingsBox::fill(const TubeSettings &settings, const TubeHistory &history)
{
    // Kept before the boxes are refilled, so later editingFinished checks compare against these
    // settings.
    m_settings = settings;
    const QString u = history.millimetres ? QStringLiteral("mm") : QStringLiteral("reading units");
    const QHash<QString, QString> units{{QLatin1String(tubekey::k), QStringLiteral("readings per unit of sine")},
                                       {QLatin1String(tubekey::azimuth), QStringLiteral("\u00B0")},
                                       {QLatin1String(tubekey::stable), QStringLiteral("m")},
                                       {QLatin1String(tubekey::alert), u},
                                       {QLatin1String(tubekey::alarm), u},
                                       {QLatin1String(tubekey::rateAlert), u + QStringLiteral("/day")},
                                       {QLatin1String(tubekey::rateAlarm), u + QStringLiteral("/day")}};
    // Keys with no entry, such as the survey interval, get an empty label from QHash::value.
    for (auto it = m_units.cbegin(); it != m_units.cend(); ++it)
        it.value()->setText(units.value(it.key()));
    m_filling = true;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setText(tubeSettingText(settings, it.key()));
    m_reduction->setCurrentIndex(settings.reduction == Reduction::Pairs ? 1 : 0);
    m_fixedEnd->setCurrentIndex(settings.fixedEnd == FixedEnd::Top ? 1 : 0);
    m_baseline->clear();
    // The id 0 item stands for no baseline, the same 0 that baselineChosen() sends.
    m_baseline->addItem(QStringLiteral("the oldest survey (none set)"), qint64(0));
    for (const TubeSurveyResult &r : history.surveys)
        m_baseline->addItem(QStringLiteral("%1  %2").arg(r.id).arg(tubeWhenText(r)), r.id);
    // findData gives -1 when the baseline id is not among the history's surveys, and max turns
    // that into the "none set" item. For example, a baseline of 42 missing from the list gives -1,
    // which becomes 0.
    m_baseline->setCurrentIndex(settings.baseline ? std::max(0, m_baseline->findData(*settings.baseline)) : 0);
    m_filling = false;
}

int TubeSettingsBox::wholeWidth() const
{
    // The constructor installed a QFormLayout on this widget, which the static_cast relies on.
    const auto *form = static_cast<QFormLayout *>(layout());
    int captions = 0, fields = 0;
    for (int row = 0; row < form->rowCount(); ++row)
        if (QLayoutItem *caption = form->itemAt(row, QFormLayout::LabelRole))
            captions = std::max(captions, caption->widget() ? caption->widget()->sizeHint().width() : 0);
    // A box row is as wide as the box's minimum width, the spacing and its unit label's hint. The
    // labels get their text only from fill().
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        fields = std::max(fields, it.value()->minimumWidth() + form->spacing()
                                      + m_units.value(it.key())->sizeHint().width());
    for (const QComboBox *combo : {m_baseline, m_reduction, m_fixedEnd})
        fields = std::max(fields, combo->minimumSizeHint().width());
    const QMargins m = form->contentsMargins();
    // Left margin, plus the widest caption, the gap between columns, the widest field and the
    // right margin.
    return m.left() + captions + form->horizontalSpacing() + fields + m.right();
}
