// Memory and time of Inkmoor's undo history: 1000 snapshots of a 1 MB document under a few
// kinds of editing, against the 100 MB the history may take and the 2 GB that 1000 whole
// copies would. Beside them, the same snapshots recorded as the editor records them: by the
// stretch that changed, undone as edits in place.
// With --against, an earlier build's bench runs the same scenarios by turns with this one, and
// both figures and their ratio are printed.
// Usage: textpad-undo-bench [--against EARLIER-BUILD/bench/textpad-undo-bench]

#include "bench_tools.h"
#include "textpad/undo_history.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <csignal>
#include <cstdio>
#include <functional>

namespace {

constexpr qint64 kLimit = 100LL * 1024 * 1024;

QString megabyteOfText()
{
    QString text;
    QRandomGenerator random(11);
    const char* words[] = {"the",    "studio", "prints",  "notes", "readme", "kelbrin",
                           "margin", "page",   "history", "undo",  "window", "text"};
    int line = 0;
    while (text.size() < 1024 * 1024) {
        text += QStringLiteral("%1: ").arg(++line);
        for (int w = 0; w < 10; ++w)
            text += QLatin1String(words[random.bounded(12)]) + QLatin1Char(' ');
        text += QLatin1Char('\n');
    }
    return text;
}

// The changed stretch between two texts, as the editor's recorder knows it.
ink::TextEdit stretchBetween(const QString& before, const QString& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return {head, before.size() - tail - head, after.mid(head, after.size() - tail - head)};
}

struct Scenario {
    const char* name;
    std::function<void(QString&, QRandomGenerator&, int)> edit;
};

struct Figures {
    double recordMs = -1;
    double undoMs = -1;
};

Figures run(const Scenario& scenario)
{
    QString text = megabyteOfText();
    QRandomGenerator random(5);
    const qint64 before = bench::StatusKb("VmRSS");
    ink::UndoHistory history;
    QElapsedTimer clock;
    clock.start();
    double slowestMs = 0;
    for (int i = 0; i < ink::kUndoSlots + 100; ++i) { // 100 past full: the oldest are dropped
        scenario.edit(text, random, i);
        QElapsedTimer one;
        one.start();
        history.record(text);
        slowestMs = std::max(slowestMs, one.nsecsElapsed() / 1e6);
    }
    const double recordMs = clock.nsecsElapsed() / 1e6 / (ink::kUndoSlots + 100);
    const qint64 after = bench::StatusKb("VmRSS");
    clock.restart();
    while (history.canUndo())
        history.undo();
    const double undoMs = clock.nsecsElapsed() / 1e6 / ink::kUndoSlots;
    const qint64 stored = history.storedBytes();

    // The same edits by their stretch, as the editor records them.
    text = megabyteOfText();
    random = QRandomGenerator(5);
    ink::UndoHistory byPlace;
    byPlace.recordWhole(ink::ChunkedText(text));
    qint64 placeNs = 0;
    for (int i = 0; i < ink::kUndoSlots + 99; ++i) {
        const QString previous = text;
        scenario.edit(text, random, i);
        const ink::TextEdit edit = stretchBetween(previous, text);
        clock.restart();
        byPlace.recordEdit(edit);
        placeNs += clock.nsecsElapsed();
    }
    clock.restart();
    while (byPlace.canUndo())
        byPlace.undoEdits();
    const double placeUndoMs = clock.nsecsElapsed() / 1e6 / ink::kUndoSlots;

    std::printf("%-28s stored %7.1f MB  rss +%7.1f MB  record %6.2f ms (max %6.1f)  undo %6.2f ms"
                "  %s  | by stretch: record %6.2f ms  undo %6.2f ms\n",
                scenario.name, stored / 1048576.0, (after - before) / 1024.0, recordMs, slowestMs,
                undoMs, stored < kLimit ? "under 100 MB" : "OVER 100 MB",
                placeNs / 1e6 / (ink::kUndoSlots + 99), placeUndoMs);
    std::fflush(stdout);
    return {recordMs, undoMs};
}

// The same scenario's line from an earlier build's bench, which prints the same columns up to
// its undo time; the earlier bench is stopped between its lines so that the two never share
// the processor and take the scenarios by turns.
class EarlierBuild {
public:
    explicit EarlierBuild(const QString& bench)
    {
        // Line by line through the pipe, not in blocks.
        process_.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), bench});
        started_ = process_.waitForStarted(10000);
    }
    ~EarlierBuild()
    {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGCONT);
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // Lets it run until it prints the scenario's line, then stops it.
    Figures next(const char* name)
    {
        if (!started_)
            return {};
        ::kill(pid_t(process_.processId()), SIGCONT);
        static const QRegularExpression figures(
            QStringLiteral(R"(record\s+([\d.]+) ms.*?undo\s+([\d.]+) ms)"));
        while (process_.canReadLine() || process_.waitForReadyRead(-1)) {
            if (!process_.canReadLine())
                continue;
            const QString line = QString::fromLocal8Bit(process_.readLine());
            if (!line.startsWith(QLatin1String(name)))
                continue;
            ::kill(pid_t(process_.processId()), SIGSTOP);
            const QRegularExpressionMatch match = figures.match(line);
            if (!match.hasMatch())
                return {};
            return {match.captured(1).toDouble(), match.captured(2).toDouble()};
        }
        started_ = false;
        return {};
    }

private:
    QProcess process_;
    bool started_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const qsizetype against = arguments.indexOf(QStringLiteral("--against"));
    const QString earlierBench = against > 0 ? arguments.value(against + 1) : QString();
    const Scenario scenarios[] = {
        {"typing a few words",
         [](QString& t, QRandomGenerator& r, int) {
             t.insert(int(r.bounded(t.size())), QStringLiteral("typed words "));
         }},
        {"deleting a line",
         [](QString& t, QRandomGenerator& r, int) {
             const int at = t.indexOf(QLatin1Char('\n'), int(r.bounded(t.size() - 200)));
             t.remove(at, t.indexOf(QLatin1Char('\n'), at + 1) - at);
         }},
        {"pasting 4 KB blocks",
         [](QString& t, QRandomGenerator& r, int) {
             const int from = int(r.bounded(t.size() - 4096));
             t.insert(int(r.bounded(t.size())), t.mid(from, 4096));
         }},
        {"edits at both ends",
         [](QString& t, QRandomGenerator& r, int i) {
             // One span from near the start to near the end: the worst shape for a head
             // and tail comparison.
             t[int(r.bounded(100))] = QChar(u'a' + i % 26);
             t[t.size() - 1 - int(r.bounded(100))] = QChar(u'a' + i % 26);
         }},
        {"whole text changes",
         [](QString& t, QRandomGenerator&, int) {
             // As if another large file were opened each time: the memory budget holds.
             const qsizetype half = t.size() / 2 + 17;
             t = t.mid(half) + t.left(half);
         }},
    };
    std::printf("1000 snapshots of a 1 MB document (whole copies would take %.0f MB)\n",
                ink::kUndoSlots * 2.0 * 1024 * 1024 / 1048576.0);
    if (earlierBench.isEmpty()) {
        std::printf("earlier build: not given (textpad-undo-bench --against "
                    "EARLIER-BUILD/bench/textpad-undo-bench)\n");
        for (const Scenario& scenario : scenarios)
            run(scenario);
        return 0;
    }
    if (!QFileInfo(earlierBench).isExecutable()) {
        std::printf("earlier build: %s is not a program\n", qPrintable(earlierBench));
        return 1;
    }
    EarlierBuild earlier(earlierBench);
    for (const Scenario& scenario : scenarios) {
        const Figures before = earlier.next(scenario.name);
        const Figures now = run(scenario);
        if (before.recordMs < 0) {
            std::printf("  earlier build: no figures for this scenario\n");
            continue;
        }
        const auto over = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("  earlier build: record %6.2f ms  undo %6.2f ms  | this build / earlier: "
                    "record %.2f  undo %.2f\n",
                    before.recordMs, before.undoMs, over(now.recordMs, before.recordMs),
                    over(now.undoMs, before.undoMs));
        std::fflush(stdout);
    }
    return 0;
}
