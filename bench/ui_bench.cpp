// The desktop program's speed: start-up, query to rows in the view, a long log, copying and saving
// it, a long server list. Runs offscreen.
//   ui_bench [--server ADDRESS] [--only startup|query|append|copy|servers]
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui_measures.h"

namespace {

constexpr const char* kStartupChild = "--startup-child";
constexpr const char* kLongListChild = "--long-list-child";

void Print(const vexor::bench::UiFigure& figure) {
    std::printf("%s\n", figure.line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vexor::bench;
    if (argc > 1 && std::strcmp(argv[1], kStartupChild) == 0) return RunStartupChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kLongListChild) == 0) return RunLongListStartupChild(argc, argv);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const char* server = "127.0.0.77";
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--server") == 0) {
            server = argv[i + 1];
        } else if (std::strcmp(argv[i], "--only") == 0) {
            only = argv[i + 1];
        } else {
            std::fprintf(stderr, "usage: ui_bench [--server ADDRESS] [--only startup|query|append|copy|servers]\n");
            return 2;
        }
    }
    auto wanted = [&](const char* name) { return only.empty() || only == name; };

    // Before this process has a QApplication of its own: the starts are separate processes.
    if (wanted("startup")) Print(MeasureStartup(argv[0], kStartupChild, 20));
    QApplication app(argc, argv);
    if (wanted("query")) Print(MeasureQueryToView(server, 50));
    if (wanted("append")) Print(MeasureAppendRows(100000));
    if (wanted("copy"))
        for (const UiFigure& figure : MeasureCopyAndSave(100000, 5)) Print(figure);
    if (wanted("servers"))
        for (const UiFigure& figure : MeasureLongServerList(argv[0], kLongListChild, 10000)) Print(figure);
    return 0;
}
