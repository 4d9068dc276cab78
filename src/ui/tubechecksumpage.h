#pragma once

#include "tubepage.h"

class DepthChart;

// "Checksums" (the pairs reduction only): S1 + S3 (axis A) and S2 + S4
// (axis B) of every survey shown, A solid and B dashed in the survey's
// colour; the legend names the axis and the survey ("A (S1+S3) 13/05/24")
// for the newest three.
class TubeChecksumPage : public TubePage
{
    Q_OBJECT
public:
    explicit TubeChecksumPage(QWidget *parent);

    QWidget *widget() const override;
    QString caption() const override { return QStringLiteral("Checksums"); }
    void draw(const TubeView &view) override;
    bool usable(const TubeSettings &settings) const override { return settings.reduction == Reduction::Pairs; }

private:
    DepthChart *m_chart = nullptr;
};
