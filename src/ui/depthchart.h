#pragma once

#include "report/plotpainter.h"

#include <QChartView>

class QValueAxis;
class QLineSeries;
class QScatterSeries;

// A depth plot on screen: values across, depth down with 0 at the top. Drag a
// rectangle to zoom in, resetZoom() to see everything again; moving the
// mouse over it reports the depth under it and the values of the series
// shown there.
class DepthChart : public QChartView
{
    Q_OBJECT
public:
    explicit DepthChart(QWidget *parent = nullptr);

    void setPlot(const DepthPlot &plot);
    void setSeriesVisible(int index, bool visible);
    bool seriesVisible(int index) const;
    void resetZoom();
    // What the read-out says for a place in the chart's own coordinates.
    QString readoutAt(const QPointF &value) const;
    QString readout() const { return m_readout; }

signals:
    void readoutChanged(const QString &text);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void roundTicks(QValueAxis *axis, double low, double high);
    int valueTicks(double low, double high) const;
    int depthTicks() const;
    void coarseTicks();
    void fitValues();
    void setReadout(const QString &text);

    DepthPlot m_plot;
    QList<QLineSeries *> m_series;
    QScatterSeries *m_marks = nullptr;
    QValueAxis *m_values = nullptr;
    QValueAxis *m_depths = nullptr;
    QString m_readout;
};
