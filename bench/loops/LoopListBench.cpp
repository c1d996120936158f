// lyr_bench_loops: the loop window reading a disc's saved loops and listing them,
// against a bare TinyXML parse of the same file.
//
// A loop file of N loops (10,000 unless given), nine in ten of them for the playing
// title, is written into the data folder. Then, run by run and alternating, the loop
// window over the stand-in engine reads the disc's loops and lists those of the title,
// and TinyXML alone parses the file. Ours is timed through the toolkit's work after the
// listing (its layout, for a while of pumping, counted in CPU time), so a list control
// that grows slow when drawn shows. Prints a markdown table: medians over the runs and
// their ratio, ours / bare. Needs DISPLAY and a data folder of its own (a fresh HOME).
//
//   lyr_bench_loops [--loops N] [--runs R]
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tinyxml.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include "FakeTarvex.h"
#include "Stats.h"
#include "data/DataFolder.h"
#include "loops/CLoops.h"
#include "loops/LoopFrame.h"
#include "media/MediaController.h"
#include "platform/NativeWindow.h"

namespace {

const char kDiscKey[] = "BenchLoops";
// How long the toolkit is pumped after a listing: its layout runs in there.
const double kSettleSeconds = 0.3;

double seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

void pump(double forSeconds)
{
    const double until = seconds(CLOCK_MONOTONIC) + forSeconds;
    while (seconds(CLOCK_MONOTONIC) < until) {
        wxTheApp->Yield(true);
        timespec nap{0, 2000000};
        nanosleep(&nap, nullptr);
    }
}

// The disc's file: `count` loops, every tenth of another title.
std::string writeLoopFile(int count)
{
    CLoops file;
    file.rootName = kDiscKey;
    file.filePath = LoopsFilePath(std::string(kDiscKey) + ".xml");
    for (int i = 0; i < count; ++i) {
        const int start = i % 500;
        file.records.emplace_back(wxString::Format("Loop %d", i + 1), i % 10 == 9 ? 0 : 1, -1,
                                  start, start + 20, 600);
    }
    file.Save();
    const std::string path = file.filePath;
    file.filePath.clear();
    return path;
}

struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
};

} // namespace

int main(int argc, char **argv)
{
    int loops = 10000;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--loops") == 0)
            loops = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
    }
    PrepareWindowSystem();
    wxApp::SetInstance(new wxApp);
    // The toolkit gets the program's name only: it would refuse our options.
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv)) {
        std::fprintf(stderr, "lyr_bench_loops: no display\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    auto *eventLoop = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(eventLoop);

    InitDataFolder();
    const std::string path = writeLoopFile(loops);

    fake::reset();
    auto mc = std::make_unique<MediaController>(VideoSurface{});
    mc->Open("dvd://bench/VIDEO_TS", true);
    fake::engine().duration = 600000;
    fake::engine().status = TarvexStatusPlaying;
    fake::engine().info[TarvexInfoTitleNumber] = 2; // title 1 counted from 0
    fake::engine().info[TarvexInfoChapterNumber] = 1;
    auto *window = new LoopFrame(nullptr, wxSize(495, 165), mc.get());
    window->timer.Stop();
    window->Show();
    pump(kSettleSeconds);

    Times ours, bare;
    unsigned listed = 0;
    for (int run = 0; run < runs; ++run) {
        // As at a start: no disc was loaded before, so nothing is written first.
        window->loops.filePath.clear();
        double wall = seconds(CLOCK_MONOTONIC);
        double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
        window->LoadLoops(kDiscKey);
        window->RefreshFromEngine(false);
        ours.wall.push_back(seconds(CLOCK_MONOTONIC) - wall);
        pump(kSettleSeconds);
        ours.cpu.push_back(seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu);
        listed = window->loopChoice->GetCount();

        wall = seconds(CLOCK_MONOTONIC);
        cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
        TiXmlDocument document;
        if (!document.LoadFile(path.c_str(), TIXML_ENCODING_UTF8)) {
            std::fprintf(stderr, "lyr_bench_loops: TinyXML cannot read %s\n", path.c_str());
            return 1;
        }
        bare.wall.push_back(seconds(CLOCK_MONOTONIC) - wall);
        bare.cpu.push_back(seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu);
    }

    const double oursCpu = Stats::median(ours.cpu);
    std::printf("# Loop window: %d saved loops read and listed\n\n", loops);
    std::printf("Loop window over the stand-in engine, %u loops listed; the bare peer is a "
                "TinyXML parse of the same file. Medians of %d runs. Ours in CPU time counts "
                "the toolkit's work for %.1f s after the listing.\n\n",
                listed, runs, kSettleSeconds);
    std::printf("| | ours | bare TinyXML | ours / bare |\n|---|---|---|---|\n");
    std::printf("| wall, load and list (ms) | %.1f | %.1f | %.1f |\n",
                Stats::median(ours.wall) * 1e3, Stats::median(bare.wall) * 1e3,
                Stats::median(ours.wall) / Stats::median(bare.wall));
    std::printf("| CPU, with the toolkit's work after (ms) | %.1f | %.1f | %.1f |\n", oursCpu * 1e3,
                Stats::median(bare.cpu) * 1e3, oursCpu / Stats::median(bare.cpu));
    std::printf("\nUnder 0.5 s: %s\n",
                oursCpu < 0.5 && Stats::median(ours.wall) < 0.5 ? "yes" : "no");

    window->loops.records.clear();
    window->loops.filePath.clear();
    delete window;
    mc.reset();
    wxEventLoopBase::SetActive(nullptr);
    delete eventLoop;
    wxEntryCleanup();
    return 0;
}
