#pragma once

class QChartView;

// Labels that are read whole at any display scale: each axis across the
// bottom of `view`'s chart gets only as many ticks as its labels have room
// for (at least two, at most five), so that none is cut short to "…". Call
// it once after the chart's axes are set; it is applied again whenever the
// plot area changes size.
void fitTicksToWidth(QChartView *view);

// How many labels of `widest` pixels fit across `width` with a gap between
// them: at least 2, at most `most`.
int ticksThatFit(double width, double widest, int most);
