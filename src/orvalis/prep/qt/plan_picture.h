// Painting the start-plan chart with Qt: on a widget, into an image, and into the saved
// picture files (the GIF and a PNG beside it).
#pragma once
#include <QImage>
#include <QString>

#include "orvalis/prep/plan_chart.h"

class QPainter;

namespace orv {

void PaintPlanChart(QPainter& painter, const PlanChart& chart);
QImage RenderPlanChart(const PlanChart& chart);
// Writes the GIF and, with the same name ending in ".png", a PNG. Throws std::runtime_error.
void SavePlanPictures(const PlanChart& chart, const QString& gifPath);

}  // namespace orv
