// lyr_bench: runs the time-stretch benchmark and writes bench/results/<date>.md and .png.
// Phases: quality (parallel, one task per peer and condition), instruction counts (callgrind
// in child processes, parallel), speed (alone in the process, runs interleaved over the
// peers). `lyr_bench --help` lists the settings; scripts/bench.sh runs it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <rubberband/RubberBandStretcher.h>
#include <soundtouch/SoundTouch.h>

#include "FfmpegAtempoPeer.h"
#include "Peer.h"
#include "QualityRun.h"
#include "Report.h"
#include "ResultName.h"
#include "SoundTouchPeer.h"
#include "SpeedQualityPlot.h"
#include "SpeedRun.h"
#include "Wav.h"

namespace {

// Run settings with their defaults; main checks after parsing that runs is at least 1,
// speedSeconds exceeds 1.5 and the three lists are non-empty, so run() may use front() and back()
// on them.
struct Settings {
    int runs = 3;
    double speedSeconds = 4.0;
    double toneSeconds = 1.5;
    // Zero or less means one thread per logical core.
    int jobs = 0;
    // The first rate is the main rate: quality runs the pitch shifts only there, and speed runs
    // every factor only there.
    std::vector<int> rates = {48000, 44100};
    // The first and last entries are taken as the smallest and largest factor for the dense mix
    // and pink noise, so the list order matters.
    std::vector<double> factors = {0.5, 0.75, 1.333, 2.0, 4.0};
    std::vector<double> pitches = {0.0, 2.0, -2.0};
    std::string outDir = "bench/results";
    // Empty means today's local date.
    std::string date;
    std::string wholePath;
    std::string player; // lines from the whole-player run
    std::string tag;    // machine tag in the file name
    std::string note;   // a paragraph under the title
    // Zero means only lyr_bench's own running time is reported.
    long started = 0;   // when the whole benchmark began (seconds since 1970), for its length
    std::string only;   // comma-separated peer names
    bool callgrind = true;
};

const char *const kUsage =
    "usage: lyr_bench [options]\n"
    "  --runs N            timed runs per peer, input and condition (3)\n"
    "  --speed-seconds S   length of each speed input (4)\n"
    "  --tone-seconds S    length of each tone in the quality run (1.5)\n"
    "  --jobs N            parallel quality and callgrind tasks (all cores)\n"
    "  --rates A,B         sample rates (48000,44100)\n"
    "  --factors A,B,..    time factors (0.5,0.75,1.333,2,4)\n"
    "  --pitches A,B,..    pitch shifts in semitones (0,2,-2)\n"
    "  --peers A,B,..      only these columns (names as in the report)\n"
    "  --no-callgrind      skip the instruction counts\n"
    "  --whole-path FILE   whole-path figures from lyr_bench_wholepath\n"
    "  --player FILE       whole-player lines from bench/player/player-vs-mpv.sh\n"
    "  --note TEXT         a paragraph under the title (e.g. what else ran)\n"
    "  --out DIR           where <date>-<tag>.md and .png go (bench/results)\n"
    "  --date NAME         the date part of the file name instead of today's\n"
    "  --tag NAME          the machine tag of the file name (the short host name)\n"
    "  --started T         when the whole benchmark began (date +%s), for its length\n"
    "An existing result is never overwritten: -2, -3, ... is added to the name.\n";

// Each comma-separated item goes through std::stod and is then cast, so "44100.7" as an int rate
// becomes 44100; a trailing comma adds no item.
template <class T> std::vector<T> parseList(const std::string &text)
{
    std::vector<T> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(static_cast<T>(std::stod(item)));
    return out;
}

// Names are kept exactly as typed, so "a, b" keeps the space before b and may then not match a
// peer.
std::vector<std::string> parseNames(const std::string &text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(item);
    return out;
}

std::string today()
{
    const std::time_t now = std::time(nullptr);
    char text[16];
    // The 16-byte buffer holds the ten characters of YYYY-MM-DD and the terminator.
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
    return text;
}

std::string firstLineOf(const std::string &command)
{
    std::string line;
    // stderr is merged into the pipe, and only the first line (at most 255 characters) is read; an
    // empty string comes back if popen fails or the command prints nothing.
    if (FILE *p = popen((command + " 2>&1").c_str(), "r")) {
        char buf[256];
        if (std::fgets(buf, sizeof buf, p))
            line = buf;
        pclose(p);
    }
    // One space between words: sox pads its version line.
    std::string tidy;
    // Any run of spaces, tabs and line ends becomes one space and leading ones are dropped, so "
    // SoX   v1\n" becomes "SoX v1".
    for (char c : line) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (space && (tidy.empty() || tidy.back() == ' '))
            continue;
        tidy += space ? ' ' : c;
    }
    if (!tidy.empty() && tidy.back() == ' ')
        tidy.pop_back();
    return tidy;
}

std::string cpuModel()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    // The first "model name" line wins; substr skips the colon and the space after it.
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown";
}

std::string selfPath()
{
    char buf[4096];
    // readlink does not terminate the buffer, so the returned length is used; on failure the bare
    // name is left for the shell to find on PATH.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "lyr_bench";
}

std::vector<Peer> allPeers(const Settings &s)
{
    // Column order of the report: our peers, Rubber Band, SoundTouch, ffmpeg atempo, then the
    // command-line peers.
    std::vector<Peer> peers = Peers::ours();
    for (const Peer &p : Peers::rubberBand())
        peers.push_back(p);
    Peer st;
    st.name = Peers::kSoundTouch;
    st.family = "library";
    st.make = [] { return std::make_unique<SoundTouchPeer>(); };
    peers.push_back(st);
    Peer atempo;
    atempo.name = "ffmpeg atempo";
    atempo.family = "library";
    atempo.make = [] { return std::make_unique<FfmpegAtempoPeer>(); };
    peers.push_back(atempo);
    for (const Peer &p : Peers::commands())
        peers.push_back(p);
    if (s.only.empty())
        return peers;
    std::vector<Peer> chosen;
    // With --peers the columns follow the order given; names Peers::find does not match are
    // dropped without a message, and a repeated name gives a repeated column.
    for (const std::string &name : parseNames(s.only))
        if (const Peer *p = Peers::find(peers, name))
            chosen.push_back(*p);
    return chosen;
}

// Runs tasks 0 .. count-1 on `jobs` threads.
template <class Task> void parallel(int count, int jobs, Task task)
{
    // Each thread claims the next index from the shared counter until it passes count, so every
    // task runs once, in no fixed order; jobs of zero or less still start one thread, and task
    // must tolerate concurrent calls.
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int j = 0; j < std::max(1, jobs); ++j)
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                task(i);
        });
    for (std::thread &t : threads)
        t.join();
}

// Instructions of the fixed input's block loop, by callgrind in a child process.
double countInstructions(const std::string &peer, const std::string &workDir, int index)
{
    // The index keeps the output files of parallel children apart.
    const std::string out = workDir + "/callgrind." + std::to_string(index);
    // Collection is off at start and toggled only inside runBlockLoop, so setup and teardown in
    // the child are not counted; the child is this same program in --callgrind-peer mode.
    const std::string command = "valgrind --tool=callgrind --callgrind-out-file=" + out +
                                " --collect-atstart=no '--toggle-collect=*runBlockLoop*' '" +
                                selfPath() + "' --callgrind-peer '" + peer + "' >/dev/null 2>&1";
    // A failing child (non-zero exit, as when the peer is not found or the fixed input fails)
    // gives kNoFigure.
    if (std::system(command.c_str()) != 0)
        return kNoFigure;
    std::ifstream in(out);
    std::string line;
    double total = kNoFigure;
    // The last "summary:" or "totals:" line in the file wins.
    while (std::getline(in, line)) {
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            total = std::stod(line.substr(line.find(':') + 1));
    }
    std::remove(out.c_str());
    return total;
}

std::vector<WholePathRow> readWholePath(const std::string &path)
{
    std::vector<WholePathRow> rows;
    std::ifstream in(path);
    std::string line;
    // Tab-separated: setup, speed, CPU ms per second and runs are required, measured speed and
    // drift optional; a line with fewer than four fields is skipped.
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        WholePathRow row;
        std::string speed, cpu, runs, measured, drift;
        if (line.rfind("ramp\t", 0) == 0)
            continue; // readWholePathRamp's
        if (std::getline(fields, row.setup, '\t') && std::getline(fields, speed, '\t') &&
            std::getline(fields, cpu, '\t') && std::getline(fields, runs, '\t')) {
            row.speed = std::strtod(speed.c_str(), nullptr);
            row.cpuMsPerSecond = std::strtod(cpu.c_str(), nullptr);
            row.runs = std::atoi(runs.c_str());
            if (std::getline(fields, measured, '\t'))
                row.measuredSpeed = std::strtod(measured.c_str(), nullptr);
            if (std::getline(fields, drift, '\t'))
                row.driftMs = std::strtod(drift.c_str(), nullptr);
            rows.push_back(row);
        }
    }
    return rows;
}

// The line "ramp", longest gap ms, largest phase jump, runs.
WholePathRamp readWholePathRamp(const std::string &path)
{
    WholePathRamp ramp;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("ramp\t", 0) != 0)
            continue;
        // Skips the five characters "ramp" and its tab; if several ramp lines exist the last
        // complete one wins, and with none the default WholePathRamp comes back.
        std::stringstream fields(line.substr(5));
        std::string gap, jump, runs;
        if (std::getline(fields, gap, '\t') && std::getline(fields, jump, '\t') &&
            std::getline(fields, runs, '\t')) {
            ramp.longestGapMs = std::strtod(gap.c_str(), nullptr);
            ramp.largestPhaseJump = std::strtod(jump.c_str(), nullptr);
            ramp.runs = std::atoi(runs.c_str());
        }
    }
    return ramp;
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + ", " + b + ", " + c;
}

std::string hostTag()
{
    // Zeroed and passed one byte short, so the name stays terminated even if gethostname truncates
    // it.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return ResultName::machineTag(host);
}

// Lines "player", name, output, speed, CPU ms per s of media, runs, media per wall second;
// and "note", text.
void readPlayer(const std::string &path, BenchResults *results)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string kind;
        std::getline(fields, kind, '\t');
        if (kind == "note") {
            std::string text;
            // A note keeps everything after its first tab, further tabs included.
            std::getline(fields, text);
            results->playerNotes.push_back(text);
            continue;
        }
        if (kind != "player")
            continue;
        PlayerRow row;
        std::string speed, cpu, runs, pace;
        // Player name, output, speed, CPU and runs are required; media per wall second is
        // optional, and incomplete lines are dropped.
        if (std::getline(fields, row.player, '\t') && std::getline(fields, row.output, '\t') &&
            std::getline(fields, speed, '\t') && std::getline(fields, cpu, '\t') &&
            std::getline(fields, runs, '\t')) {
            row.speed = std::strtod(speed.c_str(), nullptr);
            row.cpuMsPerMediaSecond = std::strtod(cpu.c_str(), nullptr);
            row.runs = std::atoi(runs.c_str());
            if (std::getline(fields, pace, '\t'))
                row.mediaPerWall = std::strtod(pace.c_str(), nullptr);
            results->players.push_back(row);
        }
    }
}

std::string listText(const std::vector<double> &v)
{
    std::string s;
    for (double x : v) {
        char t[32];
        // %g drops trailing zeros, so {0.5, 1.333, 2} becomes "0.5, 1.333, 2".
        std::snprintf(t, sizeof t, "%s%g", s.empty() ? "" : ", ", x);
        s += t;
    }
    return s;
}

int run(const Settings &s)
{
    // Steady clock for lyr_bench's own length; the whole-benchmark length uses the wall clock
    // against s.started.
    const auto started = std::chrono::steady_clock::now();
    const std::string loadAtStart = loadAverage();
    const std::vector<Peer> peers = allPeers(s);
    if (peers.empty()) {
        std::fprintf(stderr, "lyr_bench: no peer to run\n");
        return 1;
    }
    char workTemplate[] = "/tmp/lyr-bench-XXXXXX";
    // mkdtemp rewrites the template in place with the created name; on failure the work goes to
    // /tmp itself.
    const std::string workDir = mkdtemp(workTemplate) ? workTemplate : "/tmp";
    // hardware_concurrency may report 0, which parallel() turns into one thread.
    const int jobs = s.jobs > 0 ? s.jobs : static_cast<int>(std::thread::hardware_concurrency());

    BenchResults results;
    for (const Peer &p : peers) {
        results.peers.push_back(p.name);
        results.families[p.name] = p.family;
        if (!p.stretches)
            results.passThrough.insert(p.name);
    }

    // Quality.
    // Every factor and pitch at the first rate; the other rates without shift.
    std::vector<std::pair<const Peer *, Condition>> tasks;
    // With the defaults (2 rates, 5 factors, 3 pitches) this gives 15 conditions at 48000 Hz and 5
    // at 44100 Hz, so 20 tasks per peer.
    for (int rate : s.rates)
        for (double tf : s.factors)
            for (double st : s.pitches)
                if (rate == s.rates.front() || st == 0.0)
                    for (const Peer &p : peers)
                        tasks.push_back({&p, Condition{rate, tf, st}});
    std::fprintf(stderr, "quality: %zu runs on %d threads\n", tasks.size(), jobs);
    // Sized up front so each thread writes only its own slot and results keep task order whatever
    // order tasks finish in.
    results.quality.resize(tasks.size());
    QualityOptions qo;
    qo.toneSeconds = s.toneSeconds;
    qo.workDir = workDir;
    std::atomic<int> done{0};
    parallel(static_cast<int>(tasks.size()), jobs, [&](int i) {
        results.quality[i] = measureQuality(*tasks[i].first, tasks[i].second, qo);
        const int n = ++done;
        if (n % 20 == 0)
            std::fprintf(stderr, "  %d / %zu\n", n, tasks.size());
    });

    // Instruction counts.
    if (s.callgrind && std::system("valgrind --version >/dev/null 2>&1") == 0) {
        std::vector<const Peer *> streaming;
        for (const Peer &p : peers)
            if (p.streaming())
                streaming.push_back(&p);
        std::fprintf(stderr, "callgrind: %zu peers\n", streaming.size());
        std::vector<double> counts(streaming.size(), kNoFigure);
        parallel(static_cast<int>(streaming.size()), jobs,
                 [&](int i) { counts[i] = countInstructions(streaming[i]->name, workDir, i); });
        // Divides the count by the fixed input's output length, giving instructions per second of
        // output; a kNoFigure count is divided the same way.
        const double outputSeconds = kFixedInputSeconds * kFixedInputFactor;
        for (size_t i = 0; i < streaming.size(); ++i)
            results.instructions[streaming[i]->name] = counts[i] / outputSeconds;
    }

    // Speed: every factor at 48 kHz without shift, the shifts at 1.333, the other rates at
    // 1.333; runs interleaved over conditions and peers.
    std::vector<Condition> conditions;
    // The factor nearest 1.333, the 75 % speed users play most.
    double typical = s.factors.front();
    // Strict comparison keeps the earlier factor on a tie; with factors {1, 2} the typical factor
    // is 1 (0.333 away against 0.667).
    for (double tf : s.factors)
        if (std::fabs(tf - 1.333) < std::fabs(typical - 1.333))
            typical = tf;
    // With the defaults the conditions are 5 factors, 2 shifts at 1.333 and 44100 Hz at 1.333: 8
    // in all.
    const int mainRate = s.rates.front();
    for (double tf : s.factors)
        conditions.push_back({mainRate, tf, 0.0});
    for (double st : s.pitches)
        if (st != 0.0)
            conditions.push_back({mainRate, typical, st});
    for (size_t i = 1; i < s.rates.size(); ++i)
        conditions.push_back({s.rates[i], typical, 0.0});
    // Every condition on the melody; on the dense mix and on pink noise the smallest, the
    // typical and the largest factor without shift at the main rate.
    struct SpeedTask {
        Condition condition;
        SpeedInput kind;
        Audio input;
    };
    std::vector<SpeedTask> speedTasks;
    for (const Condition &c : conditions)
        speedTasks.push_back({c, SpeedInput::Melody, speedInput(c.rate, s.speedSeconds)});
    for (SpeedInput kind : {SpeedInput::DenseMix, SpeedInput::PinkNoise}) {
        // One input per kind, copied into each of its tasks, so every factor of a kind processes
        // the same samples.
        const Audio input = speedInput(mainRate, s.speedSeconds, kind);
        std::vector<double> some = {s.factors.front(), typical, s.factors.back()};
        // std::unique removes only adjacent duplicates, so a single-factor list gives one task
        // here; with the defaults the factors are 0.5, 1.333 and 4, making 14 speed tasks in
        // total.
        some.erase(std::unique(some.begin(), some.end()), some.end());
        for (double tf : some)
            speedTasks.push_back({{mainRate, tf, 0.0}, kind, input});
    }
    std::fprintf(stderr, "speed: %d runs x %zu inputs and conditions x %zu peers\n", s.runs,
                 speedTasks.size(), peers.size());
    // Runs are the outer loop and peers the inner one, so a slow stretch of machine load is spread
    // over every peer and condition instead of landing on one; results.speed gets runs × tasks ×
    // peers entries.
    for (int run = 0; run < s.runs; ++run) {
        for (const SpeedTask &t : speedTasks)
            for (const Peer &p : peers)
                results.speed.push_back(
                    measureSpeed(p, t.condition, t.input, workDir, true, speedInputName(t.kind)));
        std::fprintf(stderr, "  run %d done\n", run + 1);
    }

    // Both readers scan the same file: one skips the ramp line, the other reads only it.
    if (!s.wholePath.empty()) {
        results.wholePath = readWholePath(s.wholePath);
        results.wholePathRamp = readWholePathRamp(s.wholePath);
    }
    if (!s.player.empty())
        readPlayer(s.player, &results);
    const std::string loadAtEnd = loadAverage();
    if (!s.note.empty())
        results.headerLines.push_back(s.note);
    results.headerLines.push_back(
        "Load average (1, 5, 15 min) when the run started: " + loadAtStart +
        "; when it ended: " + loadAtEnd +
        ". Every ratio is of figures from this one run, so what else ran weighs on both "
        "sides.");

    const double minutes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
    // snprintf truncates anything past 511 characters.
    char line[512];
    results.setupLines.push_back("Machine: " + cpuModel() + ", " +
                                 std::to_string(std::thread::hardware_concurrency()) +
                                 " logical cores; Debian 12.");
    results.setupLines.push_back(std::string("Rubber Band ") + RUBBERBAND_VERSION +
                                 "; SoundTouch " + soundtouch::SoundTouch::getVersionString() +
                                 "; " + firstLineOf("sox --version") + "; " +
                                 firstLineOf("ffmpeg -version") + ".");
    std::snprintf(line, sizeof line,
                  "Quality: rates %s Hz, factors %s, pitches %s semitones (shifts at the first "
                  "rate only); tones %.2g s. Speed: %d runs of %.3g s per input and condition; "
                  "the melody at every factor, the shifts and the other rates at the typical "
                  "factor; the dense mix and pink noise at the smallest, typical and largest "
                  "factor.",
                  listText(std::vector<double>(s.rates.begin(), s.rates.end())).c_str(),
                  listText(s.factors).c_str(), listText(s.pitches).c_str(), s.toneSeconds, s.runs,
                  s.speedSeconds);
    results.setupLines.push_back(line);
    if (s.started > 0)
        std::snprintf(line, sizeof line,
                      "The whole benchmark (scripts/bench.sh, the players included) took %.1f "
                      "minutes, of which lyr_bench itself %.1f.",
                      (std::time(nullptr) - s.started) / 60.0, minutes);
    else
        std::snprintf(line, sizeof line, "The whole run took %.1f minutes.", minutes);
    results.setupLines.push_back(line);

    const std::string date = s.date.empty() ? today() : s.date;
    // The name is date-tag, with the short host name as tag when none is given.
    const std::string name =
        ResultName::firstFree(s.outDir, date + "-" + (s.tag.empty() ? hostTag() : s.tag));
    const std::string md = s.outDir + "/" + name + ".md";
    const std::string png = s.outDir + "/" + name + ".png";
    std::ofstream out(md);
    out << markdownReport(results, "Time-stretch benchmark, " + date);
    // The plot is linked by bare file name, so the report and image must stay in the same
    // directory.
    out << "\n![Speed against quality](" << name << ".png)\n";
    out.close();
    const bool plotted = writeSpeedQualityPlot(results, png);
    // rmdir removes the work directory only if the runs left it empty; it happens before the error
    // check so a failed write does not leave it behind.
    rmdir(workDir.c_str());
    // The stream is tested after close(), so a failure while flushing counts too.
    if (!out || !plotted) {
        std::fprintf(stderr, "lyr_bench: cannot write %s or %s\n", md.c_str(), png.c_str());
        return 1;
    }
    std::fprintf(stderr, "wrote %s and %s\n", md.c_str(), png.c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument as this option's value; a missing value ends the program with
        // exit code 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "lyr_bench: %s needs a value\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        // Handled on sight and returns at once, so options before or after it are ignored; a KIND
        // other than dense or pink gives the melody.
        if (a == "--write-input") {
            // lyr_bench --write-input KIND SECONDS FILE: a speed input as a 48 kHz WAV, for
            // the whole-player run's disc. KIND: melody, dense, pink.
            if (i + 3 >= argc) {
                std::fprintf(stderr, "lyr_bench: --write-input KIND SECONDS FILE\n");
                return 2;
            }
            const std::string kind = argv[i + 1];
            const SpeedInput which = kind == "dense"  ? SpeedInput::DenseMix
                                     : kind == "pink" ? SpeedInput::PinkNoise
                                                      : SpeedInput::Melody;
            return Wav::write(argv[i + 3], speedInput(48000, std::stod(argv[i + 2]), which)) ? 0
                                                                                             : 1;
        }
        if (a == "--callgrind-peer") {
            // The child of an instruction count: the fixed input through one peer.
            const std::string name = value();
            // Default settings leave only empty, so any peer name can be found regardless of the
            // parent's --peers; exit code 0 is what lets the parent read the count.
            const std::vector<Peer> peers = allPeers(Settings{});
            const Peer *p = Peers::find(peers, name);
            return p && runFixedInput(*p) ? 0 : 1;
        } else if (a == "--runs") {
            s.runs = std::stoi(value());
        } else if (a == "--speed-seconds") {
            s.speedSeconds = std::stod(value());
        } else if (a == "--tone-seconds") {
            s.toneSeconds = std::stod(value());
        } else if (a == "--jobs") {
            s.jobs = std::stoi(value());
        } else if (a == "--rates") {
            s.rates = parseList<int>(value());
        } else if (a == "--factors") {
            s.factors = parseList<double>(value());
        } else if (a == "--pitches") {
            s.pitches = parseList<double>(value());
        } else if (a == "--peers") {
            s.only = value();
        } else if (a == "--no-callgrind") {
            s.callgrind = false;
        } else if (a == "--whole-path") {
            s.wholePath = value();
        } else if (a == "--player") {
            s.player = value();
        } else if (a == "--note") {
            s.note = value();
        } else if (a == "--started") {
            s.started = std::stol(value());
        } else if (a == "--tag") {
            s.tag = value();
        } else if (a == "--out") {
            s.outDir = value();
        } else if (a == "--date") {
            s.date = value();
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "lyr_bench: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // Only these settings are checked; jobs, pitches and factors are taken as given.
    if (s.runs < 1 || s.speedSeconds <= 1.5 || s.rates.empty() || s.factors.empty() ||
        s.pitches.empty()) {
        std::fprintf(stderr, "lyr_bench: bad settings\n%s", kUsage);
        return 2;
    }
    return run(s);
}
