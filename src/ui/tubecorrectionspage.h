#pragma once

#include "tubepage.h"

#include "survey/tubesettings.h"

#include <QHash>

class DepthChart;
class QBoxLayout;
class QCheckBox;
class QLabel;

// "Corrections": for one survey chosen, its incremental displacement d over
// the stable range before and after the corrections taken off, the four
// terms of the error model fitted jointly on A and B with their standard
// errors (diagnoseSurvey(); the significant ones bold), the RMS before and
// after, and a check box per term that sets the tube's `correct` for the
// survey ("auto": the significant terms).
class TubeCorrectionsPage : public TubePage
{
    Q_OBJECT
public:
    explicit TubeCorrectionsPage(QWidget *parent);

    QWidget *widget() const override { return m_page; }
    QString caption() const override { return QStringLiteral("Corrections"); }
    void draw(const TubeView &view) override;
    // Whether the check boxes may set anything (the archive can be written).
    void setWritable(bool writable) { m_writable = writable; }

signals:
    // A check box was clicked: the terms now asked for survey `id`.
    void correctionAsked(qint64 id, const CorrectionRequest &terms);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void asked();
    void arrange();

    QWidget *m_page = nullptr;
    QComboBox *m_survey = nullptr;
    DepthChart *m_chart = nullptr;
    QLabel *m_value[2][errorTermCount] = {};
    QHash<int, QCheckBox *> m_correct; // by ErrorTerm, bias among them (always, not to be changed)
    QCheckBox *m_auto = nullptr;
    QLabel *m_note = nullptr;
    QWidget *m_terms = nullptr; // the terms' table and the boxes
    QBoxLayout *m_body = nullptr; // the plot and the terms, side by side or stacked
    bool m_writable = true;
};
