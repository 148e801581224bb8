#pragma once
#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

namespace vexor::app {

// One server's bar: its median time and the spread of its samples, or why it has none.
struct LatencyBar {
    QString server;
    bool answered = false;
    double median = 0;
    double fastest = 0;
    double slowest = 0;
    int samples = 0;
    QString status;  // "timed out", "failed" ... for a server without a time
};

// The bars of one comparison (one question).
struct LatencySection {
    QString title;
    std::vector<LatencyBar> bars;
};

// A bar chart of the compared servers' times: a bar per server at its median, a line from its
// fastest to its slowest sample when it was asked more than once. All text is drawn as plain text.
class CLatencyChart : public QWidget {
    Q_OBJECT
public:
    explicit CLatencyChart(QWidget* parent = nullptr);

    void Clear();
    void AddSection(LatencySection section);
    const std::vector<LatencySection>& Sections() const { return sections_; }
    // The chart as an image of its natural size, for the clipboard and a PNG file.
    QImage Render() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Draw(QPainter& painter, int width) const;
    int NaturalHeight() const;

    std::vector<LatencySection> sections_;
};

}  // namespace vexor::app
