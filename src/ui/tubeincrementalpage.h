#pragma once

#include "tubepage.h"

class DepthChart;

// "Incremental": the incremental displacement of one survey chosen, A and B
// (the corrections taken off): a shear zone is a spike.
class TubeIncrementalPage : public TubePage
{
    Q_OBJECT
public:
    explicit TubeIncrementalPage(QWidget *parent);

    QWidget *widget() const override { return m_page; }
    QString caption() const override { return QStringLiteral("Incremental"); }
    void draw(const TubeView &view) override;

private:
    QWidget *m_page = nullptr;
    QComboBox *m_survey = nullptr;
    DepthChart *m_chart = nullptr;
};
