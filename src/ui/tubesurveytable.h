#pragma once

#include "survey/tube.h"

#include <QTableWidget>

// The Tube window's table: one row a survey, oldest first (excluded ones
// grey): id, date, largest cumulative resultant and its depth, bearing,
// rate and its depth, state (coloured; bold unless normal), the corrections
// taken off. Six rows at least are in view.
class TubeSurveyTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit TubeSurveyTable(QWidget *parent);
    void fill(const TubeHistory &history);
};
