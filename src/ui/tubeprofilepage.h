#pragma once

#include "tubepage.h"

class DepthChart;

// The cumulative displacement profiles of the surveys shown: A and B side by
// side ("A and B"), or the resultant with the alert and alarm levels as
// dashed lines ("Resultant"). Oldest light to newest dark, the newest bold in
// red; a survey keeps its colour whichever others are shown.
class TubeProfilePage : public TubePage
{
    Q_OBJECT
public:
    enum Kind { AandB, Resultant };
    TubeProfilePage(Kind kind, QWidget *parent);

    QWidget *widget() const override { return m_page; }
    QString caption() const override;
    void draw(const TubeView &view) override;

private:
    void drawOne(int which, const TubeView &view);

    Kind m_kind;
    QWidget *m_page = nullptr;
    DepthChart *m_chart[2] = {}; // A and B, or the resultant alone
};
