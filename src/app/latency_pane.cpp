/*
 * Turns a finished comparison into chart bars, and holds the chart with the buttons that export
 * it. Copying and saving both take the picture from the chart's Render, so they give the same
 * image. Saving runs from the file dialog to SaveChartTo, which encodes in memory and hands the
 * bytes to a background write; the chartSaved signal reports the end.
 */
#include "app/latency_pane.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QPushButton>

#include <algorithm>

#include "app/report_file.h"
#include "app/side_window.h"
#include "text/text_encoding.h"
#include "wire/type_names.h"

namespace vexor::app {

// Touches no widget and returns a section that owns its data: the main dialog calls this on the
// query's thread and passes the result on to the window's.
LatencySection LatencySectionOf(const Comparison& c) {
    LatencySection section;
    std::u16string type;
    AppendZoneTypeName(type, c.type);
    section.title = QString::fromStdU16String(c.name) + QLatin1Char(' ') + QString::fromStdU16String(type);
    if (c.repeat > 1) section.title += QStringLiteral(" (%1 asks per server: median, fastest to slowest)").arg(c.repeat);
    for (const ComparedServer& s : c.servers) {
        LatencyBar bar;
        bar.server = QString::fromStdString(s.shownAs);
        bar.samples = static_cast<int>(s.samples.size());
        // The samples decide, not the status: a server with at least one time gets a bar even if
        // its status is a timeout.
        bar.answered = !s.samples.empty();
        if (bar.answered) {
            bar.median = MedianOf(s.samples);
            // Needs at least one sample, which the check above ensures; on an empty list both
            // iterators would be the end and must not be read.
            const auto [low, high] = std::minmax_element(s.samples.begin(), s.samples.end());
            bar.fastest = *low;
            bar.slowest = *high;
        }
        // Filled in for every server, though the chart shows it only where there is no bar.
        switch (s.status) {
            case ServerStatus::Answered: bar.status = QStringLiteral("answered"); break;
            case ServerStatus::TimedOut: bar.status = QStringLiteral("timed out"); break;
            case ServerStatus::Failed: bar.status = QStringLiteral("failed"); break;
            case ServerStatus::Aborted: bar.status = QStringLiteral("aborted"); break;
        }
        section.bars.push_back(std::move(bar));
    }
    return section;
}

CLatencyPane::CLatencyPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("latencyPane"));
    chart_ = new CLatencyChart;
    copyButton_ = new QPushButton(QStringLiteral("Copy Chart"), this);
    copyButton_->setObjectName(QStringLiteral("copyChartButton"));
    saveButton_ = new QPushButton(QStringLiteral("Save Chart as PNG..."), this);
    saveButton_->setObjectName(QStringLiteral("saveChartButton"));
    LayOutPicturePane(*this, chart_, {copyButton_, saveButton_});
    connect(copyButton_, &QPushButton::clicked, this, &CLatencyPane::CopyChart);
    connect(saveButton_, &QPushButton::clicked, this, &CLatencyPane::SaveChart);
}

void CLatencyPane::CopyChart() { QApplication::clipboard()->setImage(chart_->Render()); }

void CLatencyPane::SaveChart() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Chart"), QStringLiteral("vexor-latency.png"),
                                                      QStringLiteral("PNG images (*.png);;All files (*)"));
    // The path is empty when the user cancels the dialog.
    if (!path.isEmpty()) SaveChartTo(path);
}

void CLatencyPane::SaveChartTo(const QString& path) {
    // The image is drawn and encoded here (no disk); only the writing runs off this thread.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    chart_->Render().save(&buffer, "PNG");
    // The path is captured by copy because the write may end after this call has returned.
    WriteFileInBackground(this, path, std::move(bytes), QStringLiteral("chart"),
                          [this, path](const QString& error) { emit chartSaved(path, error); });
}

}  // namespace vexor::app
