#pragma once

#include "tubepage.h"

class QChartView;
class QLineEdit;
class QValueAxis;

// "Plan": the path over time of the cumulative displacement vector at the
// depths chosen, seen from above with north up (tubePlan(): A and B turned
// by each survey's A+ azimuth), east across; the same scale on both axes.
class TubePlanPage : public TubePage
{
    Q_OBJECT
public:
    explicit TubePlanPage(QWidget *parent);

    QWidget *widget() const override { return m_page; }
    QString caption() const override { return QStringLiteral("Plan"); }
    void draw(const TubeView &view) override;
    QLineEdit *depthsBox() const { return m_depths; }

private:
    void squareUp();

    QWidget *m_page = nullptr;
    QLineEdit *m_depths = nullptr;
    QChartView *m_chart = nullptr;
    QValueAxis *m_east = nullptr;
    QValueAxis *m_north = nullptr;
    double m_reach = 1; // the largest distance from the origin drawn
};
