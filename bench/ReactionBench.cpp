// Times what the test window adds to a measured reaction, through the real
// event loop:
//   latency  a mouse press posted straight to the window's event queue
//            (from another thread while the window's thread waits for
//            events) to the counter reading in the square's handler. It
//            leaves out the X server and Qt's input thread; offscreen.
//   xlatency the whole way of a real press on an X display: injected into
//            the X server through XTest (from another thread, on a
//            connection of its own) to the counter reading in the square's
//            handler, through the X server, Qt's input thread and the
//            window's event loop. Needs QT_QPA_PLATFORM=xcb and a display,
//            e.g. Xvfb (see the README); the mouse and the screen's own
//            delays are outside any program and not in it.
//   waits    lateness of the random wait (real 800-1799 ms waits, on the
//            window's own arming path): the stimulus onset reading against
//            WaitInterval after a reading just before the question maker,
//            its arming included; waits-a the same from a reading just
//            after it. The timer is armed between the two, so the lateness
//            lies between the rows; "early" counts onsets sooner than
//            WaitInterval after the second reading;
//   sound    the call that starts the click on the user-interface thread,
//            the call that follows the counter reading in every response:
//            what the click costs the window, not when it is heard (the
//            sound device plays it later, on its own thread);
//   floor    for comparison, what the machine itself gives: a bare timer
//            descriptor's wake-up lateness, without Qt;
//   timer    the window timer alone, 50-149 ms waits through both stages.
// Prints count, min, median, p99, max, mean and SD in milliseconds.
//   build/bench/reaction_bench [latency N] [xlatency N] [waits N] [sound N] [floor N] [timer N]
// With no arguments: latency 400, waits 200, sound 400, floor 400; with
// QT_QPA_PLATFORM=xcb, xlatency 400 as well.

#include "exercises/frmReflexesTest1.h"
#include "exercises/modPerfTimer.h"
#include "platform/PerfCounter.h"
#include "platform/Process.h"
#include "platform/Sound.h"
#include "platform/forms/Application.h"
#include "shell/Globals.h"
#include "shell/Windows.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

using tolvik::frmReflexesTest1;

namespace {

int64_t Now() {
    int64_t count;
    platform::QueryPerformanceCounter(&count);
    return count;
}

void Report(const char* name, std::vector<double> ms, int early = -1) {
    if (ms.empty()) {
        std::printf("%-8s no samples\n", name);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    const double p99 = ms[std::min(n - 1, size_t(std::ceil(0.99 * n)) - 1)];
    double mean = 0, sq = 0;
    for (double v : ms) mean += v;
    mean /= n;
    for (double v : ms) sq += (v - mean) * (v - mean);
    const double sd = n > 1 ? std::sqrt(sq / (n - 1)) : 0;
    std::printf("%-8s n=%zu  min %.4f  median %.4f  p99 %.4f  max %.4f  mean %.4f  SD %.4f ms", name, n, ms.front(),
                median, p99, ms.back(), mean, sd);
    if (early >= 0) std::printf("  early %d", early);
    std::printf("\n");
    std::fflush(stdout);
}

double Ms(int64_t ticks) { return double(ticks) / 1e6; }

// Presses on the blue square of test 1 from another thread at random
// moments, each while the window's thread sleeps in the event loop, in runs
// of ten. `press` makes one press and returns the counter reading that the
// square's handler took for it. The samples run from the counter reading
// just before the press to the handler's.
template <class Press>
void BenchPresses(const char* name, frmReflexesTest1& w, int count, unsigned seed, Press press) {
    w.btnStart_Click();
    std::vector<double> samples;
    std::thread input([&] {
        std::mt19937 pause(seed);
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(3000 + pause() % 9000));
            const int64_t entered = Now();
            const int64_t handled = press(entered);
            if (handled >= entered) samples.push_back(Ms(handled - entered));
            QMetaObject::invokeMethod(
                qApp, [&] { if (w.ResponseCount >= 10) w.btnStart_Click(); }, Qt::BlockingQueuedConnection);
        }
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    input.join();
    Report(name, samples);
    if (int(samples.size()) != count) std::printf("%s: %d presses not taken\n", name, count - int(samples.size()));
}

// Presses posted straight into the window's event queue.
void BenchLatency(frmReflexesTest1& w, int count) {
    QWindow* window = w.Window()->windowHandle();
    QWidget* square = w.lblTest1(0).Widget();
    const QPointF local = square->mapTo(square->window(), QPointF(square->rect().center()));
    const QPointF global = square->mapToGlobal(QPointF(square->rect().center()));
    const QPointingDevice* mouse = QPointingDevice::primaryPointingDevice();
    BenchPresses("latency", w, count, 1, [&](int64_t) {
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, local, local, global,
                                                            Qt::LeftButton, Qt::LeftButton, {}, mouse));
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, local, local, global,
                                                            Qt::LeftButton, Qt::NoButton, {}, mouse));
        // Handled after the two events, which were queued before it.
        int64_t handled = -1;
        QMetaObject::invokeMethod(qApp, [&] { handled = tolvik::PerfCountEnd; }, Qt::BlockingQueuedConnection);
        return handled;
    });
}

// Tells the other thread when a press has been handled: its release comes
// after it, through the same queue.
class ReleaseWatch : public QObject {
public:
    explicit ReleaseWatch(std::atomic<int64_t>& handled) : handled_(handled) { qApp->installEventFilter(this); }
    ~ReleaseWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) handled_ = tolvik::PerfCountEnd;
        return false;
    }

private:
    std::atomic<int64_t>& handled_;
};

// Real presses through the X server, injected with XTest on a connection of
// their own.
void BenchXLatency(frmReflexesTest1& w, int count) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::printf("xlatency needs an X display (QT_QPA_PLATFORM=xcb); skipped\n");
        return;
    }
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::printf("xlatency: no X display with the XTest extension; skipped\n");
        if (display) XCloseDisplay(display);
        return;
    }
    QWidget* square = w.lblTest1(0).Widget();
    const QPoint centre = square->mapToGlobal(square->rect().center());
    XTestFakeMotionEvent(display, -1, centre.x(), centre.y(), CurrentTime);
    XSync(display, False);
    std::atomic<int64_t> handled{0};
    ReleaseWatch watch(handled);
    BenchPresses("xlatency", w, count, 5, [&](int64_t entered) {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        for (int waited = 0; handled < entered && waited < 20000; ++waited)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        return int64_t(handled);
    });
    XCloseDisplay(display);
}

// Each question arms the window's timer with a fresh random wait; the
// thread then waits for events until the stimulus shows.
void BenchWaits(frmReflexesTest1& w, int count) {
    w.btnStart_Click();
    std::vector<double> late, lateFromArmed;
    int early = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t before = Now();
        w.Test1QuestionMake();
        const int64_t armed = Now();
        const int64_t wait = int64_t(w.WaitInterval) * 1'000'000;
        while (w.StimulusShown != 1) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (tolvik::PerfCountStart - armed < wait) ++early;
        // The timer was armed between the two readings: the lateness lies
        // between the two figures.
        late.push_back(Ms(tolvik::PerfCountStart - (before + wait)));
        lateFromArmed.push_back(Ms(tolvik::PerfCountStart - (armed + wait)));
    }
    Report("waits", late, early);
    Report("waits-a", lateFromArmed);
}

// The window's timer alone, its tick reading the counter first: 50-149 ms
// waits, which still go through both stages of the arming.
void BenchTimer(frmReflexesTest1& w, int count) {
    int64_t ticked = 0;
    w.Timer1.OnTimer([&] {
        ticked = Now();
        w.Timer1.SetEnabled(false);
    });
    std::mt19937 length(4);
    std::vector<double> late;
    int early = 0;
    for (int i = 0; i < count; ++i) {
        const int interval = 50 + int(length() % 100);
        ticked = 0;
        const int64_t before = Now();
        w.Timer1.SetInterval(interval);
        w.Timer1.SetEnabled(true);
        const int64_t armed = Now();
        while (!ticked) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (ticked - armed < int64_t(interval) * 1'000'000) ++early;
        late.push_back(Ms(ticked - before - int64_t(interval) * 1'000'000));
    }
    Report("timer", late, early);
}

// The floor that the machine sets: a bare CLOCK_MONOTONIC timer descriptor
// waited on with poll(), no Qt, 30-60 ms waits (the kernel adds no slack to
// it whatever its length).
void BenchFloor(int count) {
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    std::mt19937 length(3);
    std::vector<double> late;
    for (int i = 0; i < count; ++i) {
        const int64_t due = Now() + 30'000'000 + int64_t(length() % 30'000'000);
        itimerspec when{};
        when.it_value = {time_t(due / 1'000'000'000), long(due % 1'000'000'000)};
        timerfd_settime(fd, TFD_TIMER_ABSTIME, &when, nullptr);
        pollfd ready{fd, POLLIN, 0};
        poll(&ready, 1, -1);
        late.push_back(Ms(Now() - due));
        uint64_t expirations;
        if (read(fd, &expirations, sizeof expirations) < 0) break;
    }
    close(fd);
    Report("floor", late);
}

// The click as the window plays it, the clip read beforehand; presses
// 20-300 ms apart, the event loop running between them.
void BenchSound(int count) {
    platform::SoundClip click;
    click.Load(QDir(platform::ProgramDirectory()).absoluteFilePath(QStringLiteral("click05.wav")));
    std::mt19937 pause(2);
    const auto idle = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    idle(300);  // the sample is decoded while the window opens
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        idle(20 + int(pause() % 280));
        const int64_t start = Now();
        click.Play();
        samples.push_back(Ms(Now() - start));
    }
    Report("sound", samples);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::forms::InitApplication(app);
    std::map<std::string, int> runs;
    for (int i = 1; i + 1 < argc; i += 2) runs[argv[i]] = std::atoi(argv[i + 1]);
    if (runs.empty()) {
        runs = {{"latency", 400}, {"waits", 200}, {"sound", 400}, {"floor", 400}};
        if (QGuiApplication::platformName() == QLatin1String("xcb")) runs["xlatency"] = 400;
    }

    QTemporaryDir work;  // the start window writes its roster when shown
    QDir::setCurrent(work.path());
    platform::SetProgramDirectoryForTest(QStringLiteral(TOLVIK_PROGRAM_DIR));
    tolvik::Fso = std::make_unique<platform::FileSystemObject>();
    tolvik::RegisterWindow(tolvik::WindowId::Test, [] { return std::make_unique<frmReflexesTest1>(); });
    tolvik::TrainingType = 2;
    auto& w = *static_cast<frmReflexesTest1*>(tolvik::Window(tolvik::WindowId::Test));
    w.Show();
    QCoreApplication::processEvents();
    if (!QTest::qWaitForWindowExposed(w.Window())) {
        std::fprintf(stderr, "reaction_bench: the test window was never shown\n");
        return 1;
    }

    if (runs.count("latency")) BenchLatency(w, runs["latency"]);
    if (runs.count("xlatency")) BenchXLatency(w, runs["xlatency"]);
    if (runs.count("waits")) BenchWaits(w, runs["waits"]);
    if (runs.count("sound")) BenchSound(runs["sound"]);
    if (runs.count("floor")) BenchFloor(runs["floor"]);
    if (runs.count("timer")) BenchTimer(w, runs["timer"]);  // last: it takes over the window's timer
    tolvik::DestroyWindows();
    return 0;
}
