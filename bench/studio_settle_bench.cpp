// How soon the screen settles when Pixmoor's studio starts cold, against geeqie in the same run.
// Pixmoor (no arguments: the studio) and geeqie are started by turns, each in a fresh private
// home (fresh XDG config, cache, data and runtime folders) holding the same small folder of
// pictures made at run time, started in it with no arguments (Pixmoor's file viewer shows the
// home folder, geeqie the folder it starts in). The whole screen is read back from the X server
// every few ms from the process start until it has not changed for 1.5 s; "settled" is the
// time of the last change. Pixmoor is ended by relaying "exit" to it, geeqie killed, and the
// screen left to go still before the next start.
// Usage (a 24-bit X display with a window manager):
//   xvfb-run -a -s "-screen 0 1600x1000x24" sh -c 'openbox & sleep 1;
//       build/bench/studio-settle-bench [rounds]'   (on one line)
// (5 rounds unless given.) SETTLE_SHOTS=<folder> prints every change's place and time and
// saves the changed area of each, and the settled screen, as PNG files there.

#include "bench_tools.h"
#include "x_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

constexpr int kQuietMs = 1500;
constexpr int kPictures = 12;

// The root window read back whole: every window on screen as the X server shows it.
class Screen : public bench::XConnection {
public:
    bool usable() const { return !xcb_connection_has_error(m_x) && m_depth == 24; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // The whole screen's 32-bit pixels, row after row.
    bool read(std::vector<uint8_t>& pixels)
    {
        return readPixels(m_root, m_width, m_height, pixels);
    }
};

// The rectangle in which two screens differ (empty when they are the same).
QRect changedArea(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width,
                  int height)
{
    const size_t stride = size_t(width) * 4;
    int top = -1, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* rowA = a.data() + y * stride;
        const uint8_t* rowB = b.data() + y * stride;
        if (std::memcmp(rowA, rowB, stride) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        const auto* pa = reinterpret_cast<const uint32_t*>(rowA);
        const auto* pb = reinterpret_cast<const uint32_t*>(rowB);
        for (int x = 0; x < left; ++x) {
            if (pa[x] != pb[x]) {
                left = x;
                break;
            }
        }
        for (int x = width - 1; x > right; --x) {
            if (pa[x] != pb[x]) {
                right = x;
                break;
            }
        }
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage asImage(const std::vector<uint8_t>& pixels, int width, int height)
{
    return QImage(pixels.data(), width, height, QImage::Format_RGB32).copy();
}

// Small photos, each its own colours, so a list, a thumbnail or a preview has something to show.
bool makePictures(const QString& folder)
{
    for (int i = 0; i < kPictures; ++i) {
        QImage picture(640, 480, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qRgb((x / 3 + i * 20) & 255, (y / 2 + i * 9) & 255, (x + y + i * 40) / 5);
        }
        QPainter painter(&picture);
        painter.setBrush(QColor::fromHsv(i * 30, 200, 220));
        painter.drawEllipse(QPoint(320, 240), 60 + i * 8, 50 + i * 6);
        painter.end();
        const QString name = folder + QStringLiteral("/photo%1.jpg").arg(i + 1, 2, 10, QChar('0'));
        if (!picture.save(name, "JPEG", 90))
            return false;
    }
    return true;
}

struct Program {
    QString label;
    QString path;
    bool pixmoor = false;
};

struct Change {
    qint64 ms;
    QRect area;
    QImage patch; // kept only when shots are asked for
};

class Bench {
public:
    Bench(Screen& screen, const QString& world, const QString& pictures, const QString& shots)
        : m_screen(screen), m_world(world), m_pictures(pictures), m_shots(shots)
    {
    }

    // One cold start of the program; the time of the screen's last change, -1 when none came.
    double run(const Program& program, int round)
    {
        QTemporaryDir home(m_world + QStringLiteral("/home-XXXXXX"));
        const QString root = home.path();
        for (const char* folder : {".config", ".cache", ".local/share", ".runtime"})
            QDir(root).mkpath(QLatin1String(folder));
        QFile::setPermissions(root + QStringLiteral("/.runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString& name : QDir(m_pictures).entryList(QDir::Files))
            QFile::copy(m_pictures + QLatin1Char('/') + name, root + QLatin1Char('/') + name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/.runtime"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));

        std::vector<uint8_t> before, now;
        if (!m_screen.read(before))
            return -1;
        const int w = m_screen.width(), h = m_screen.height();
        std::vector<Change> changes;
        QProcess child;
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(root);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        child.start(program.path, {});
        if (!child.waitForStarted(10000)) {
            std::printf("  %s: did not start\n", qPrintable(program.label));
            return -1;
        }
        qint64 last = -1;
        while (clock.elapsed() < 60000 && child.state() == QProcess::Running) {
            usleep(4000);
            if (!m_screen.read(now))
                continue;
            if (now != before) {
                Change change{clock.elapsed(), {}, {}};
                if (!m_shots.isEmpty()) {
                    change.area = changedArea(before, now, w, h);
                    change.patch = asImage(now, w, h).copy(change.area);
                }
                changes.push_back(std::move(change));
                last = changes.back().ms;
                before.swap(now);
            } else if (last >= 0 && clock.elapsed() - last >= kQuietMs) {
                break;
            }
        }
        if (!m_shots.isEmpty())
            keepShots(program, round, changes, asImage(before, w, h));
        end(program, child, env);
        return double(last);
    }

private:
    void keepShots(const Program& program, int round, const std::vector<Change>& changes,
                   const QImage& settled)
    {
        const QString stem = QStringLiteral("%1/%2-%3").arg(m_shots, program.label).arg(round + 1);
        std::fprintf(stderr, "%s, round %d: %zu changes\n", qPrintable(program.label), round + 1,
                     changes.size());
        for (size_t i = 0; i < changes.size(); ++i) {
            const Change& c = changes[i];
            std::fprintf(stderr, "  %5lld ms  %4d,%4d %4dx%-4d\n", c.ms, c.area.x(), c.area.y(),
                         c.area.width(), c.area.height());
            c.patch.save(QStringLiteral("%1-%2-%3ms-at-%4,%5.png")
                             .arg(stem)
                             .arg(i + 1, 3, 10, QChar('0'))
                             .arg(c.ms)
                             .arg(c.area.x())
                             .arg(c.area.y()));
        }
        settled.save(stem + QStringLiteral("-settled.png"));
    }

    // Ends the program and waits until it is gone and the screen is still again.
    void end(const Program& program, QProcess& child, const QProcessEnvironment& env)
    {
        if (program.pixmoor) {
            QProcess relay;
            relay.setProcessEnvironment(env);
            relay.start(program.path, {QStringLiteral("%cmd%exit%cmd%")});
            relay.waitForFinished(10000);
            if (!child.waitForFinished(20000))
                std::printf("  %s: did not end when asked; killed\n", qPrintable(program.label));
        }
        child.kill();
        child.waitForFinished(10000);
        std::vector<uint8_t> before, now;
        m_screen.read(before);
        QElapsedTimer still;
        still.start();
        QElapsedTimer total;
        total.start();
        while (still.elapsed() < 500 && total.elapsed() < 10000) {
            usleep(20000);
            if (m_screen.read(now) && now != before) {
                before.swap(now);
                still.restart();
            }
        }
    }

    Screen& m_screen;
    QString m_world;
    QString m_pictures;
    QString m_shots;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication::setDesktopSettingsAware(false);
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the bench itself shows nothing
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "studio-settle-bench: needs an X display (see the usage)\n");
        return 1;
    }
    Screen screen;
    if (!screen.usable()) {
        std::fprintf(stderr, "studio-settle-bench: the X display cannot be read back at 24 bits\n");
        return 1;
    }
    // Beside the bench rather than in /tmp, whose folders come and go with other work: the
    // studio's explorer shows the folders around its home.
    QTemporaryDir world(QCoreApplication::applicationDirPath() + QStringLiteral("/settle-XXXXXX"));
    const QString pictures = world.filePath(QStringLiteral("pictures"));
    if (!QDir().mkpath(pictures) || !makePictures(pictures)) {
        std::fprintf(stderr, "studio-settle-bench: cannot make the pictures\n");
        return 1;
    }
    const QString shots = qEnvironmentVariable("SETTLE_SHOTS");
    if (!shots.isEmpty())
        QDir().mkpath(shots);

    std::vector<Program> programs{
        {QStringLiteral("pixmoor"),
         QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/pixmoor"), true}};
    const QString geeqie = QStandardPaths::findExecutable(QStringLiteral("geeqie"));
    if (geeqie.isEmpty())
        std::printf("geeqie: not installed (apt-get install geeqie)\n");
    else
        programs.push_back({QStringLiteral("geeqie"), geeqie, false});

    Bench bench(screen, world.path(), pictures, shots);
    std::vector<std::vector<double>> settled(programs.size());
    std::printf("cold start until the screen is still for %.1f s, %dx%d screen, %d pictures\n",
                kQuietMs / 1000.0, screen.width(), screen.height(), kPictures);
    std::fflush(stdout);
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < programs.size(); ++i) {
            const double ms = bench.run(programs[i], round);
            settled[i].push_back(ms);
            std::printf("round %d  %-8s settled %5.0f ms\n", round + 1,
                        qPrintable(programs[i].label), ms);
            std::fflush(stdout);
        }
    }
    std::vector<double> medians;
    for (size_t i = 0; i < programs.size(); ++i) {
        medians.push_back(bench::Median(settled[i]));
        std::printf("%-8s settled: median %.0f ms over %d rounds\n", qPrintable(programs[i].label),
                    medians.back(), rounds);
    }
    if (medians.size() > 1 && medians[0] > 0 && medians[1] > 0)
        std::printf("ratio pixmoor / geeqie: %.2f (goal: at most 1.00)\n", medians[0] / medians[1]);
    return 0;
}
