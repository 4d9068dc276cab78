#pragma once

#include "tubepage.h"

class QChartView;
class QLineEdit;

// "Time history": the cumulative resultant against date at the depths
// chosen, with the alert and alarm levels as dashed lines.
class TubeTimePage : public TubePage
{
    Q_OBJECT
public:
    explicit TubeTimePage(QWidget *parent);

    QWidget *widget() const override { return m_page; }
    QString caption() const override { return QStringLiteral("Time history"); }
    void draw(const TubeView &view) override;
    QLineEdit *depthsBox() const { return m_depths; }

private:
    QWidget *m_page = nullptr;
    QLineEdit *m_depths = nullptr;
    QChartView *m_chart = nullptr;
};
