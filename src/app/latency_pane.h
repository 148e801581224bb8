#pragma once
#include <QWidget>

#include "app/latency_chart.h"
#include "query/comparison.h"

class QPushButton;

namespace vexor::app {

// The chart's bars for a comparison: the servers in list order.
LatencySection LatencySectionOf(const Comparison& comparison);

// The output's "Latency" tab: the chart, and buttons that copy it or save it as a PNG file.
class CLatencyPane : public QWidget {
    Q_OBJECT
public:
    explicit CLatencyPane(QWidget* parent = nullptr);

    CLatencyChart* Chart() const { return chart_; }
    void CopyChart();
    void SaveChart();
    // Writes the chart as PNG off this thread; chartSaved tells how it went.
    void SaveChartTo(const QString& path);

signals:
    void chartSaved(const QString& path, const QString& error);

private:
    CLatencyChart* chart_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

}  // namespace vexor::app
