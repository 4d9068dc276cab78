#pragma once

#include "tubepage.h"

class DepthChart;

// "Deviation": the casing's own shape as one survey read it, its
// incremental deviations on A and B summed from the fixed end
// (casingDeviation()), beside the baseline's shape, dashed.
class TubeDeviationPage : public TubePage
{
    Q_OBJECT
public:
    explicit TubeDeviationPage(QWidget *parent);

    QWidget *widget() const override { return m_page; }
    QString caption() const override { return QStringLiteral("Deviation"); }
    void draw(const TubeView &view) override;

private:
    QWidget *m_page = nullptr;
    QComboBox *m_survey = nullptr;
    DepthChart *m_chart = nullptr;
};
