#pragma once
#include <string>
#include <vector>

class QApplication;

namespace vexor::bench {

// One figure of the desktop program against its goal, printed as one line.
struct UiFigure {
    std::string line;  // what was measured, the figure, the goal and whether it is met
};

// Pressing Query until the report's rows are in the view, against a DNS server on `server`
// answering www.vexor.test A, less a bare UDP round trip to the same server.
UiFigure MeasureQueryToView(const char* server, int runs);

// Reports of 30 rows appended until `rows` rows, events handled after each as between replies,
// then the last page painted; and the heap the rows hold beyond their text.
UiFigure MeasureAppendRows(int rows);

// The output list filled with `rows` rows of real reports: all selected and copied to the
// clipboard by the Copy command, and the whole log saved to a file until the save is reported;
// the median of `runs` of each.
std::vector<UiFigure> MeasureCopyAndSave(int rows, int runs);

// The program's start-up until its window is first painted: this executable started again with
// `childFlag`, which runs the program as its main() does and ends once the window has painted.
UiFigure MeasureStartup(const char* self, const char* childFlag, int runs);
// The child's side of MeasureStartup.
int RunStartupChild(int argc, char** argv);
// Ends the process once the main window has painted (and that repaint is flushed).
void ExitAfterFirstPaint(QApplication& qapp);

// Wall time of one run of a program (argv given), in ms; negative when it failed.
double SpawnAndWait(const std::vector<std::string>& argv);

// The window with `servers` custom servers whose names arrive from a lookup inside the process:
// start-up to the first paint (this executable started again with `childFlag`), the longest
// time the window thread is busy while the names arrive, the threads alive meanwhile, Refresh.
std::vector<UiFigure> MeasureLongServerList(const char* self, const char* childFlag, int servers);
// The child's side of MeasureLongServerList's start-up: argv[2] is the folder of its files.
int RunLongListStartupChild(int argc, char** argv);

}  // namespace vexor::bench
