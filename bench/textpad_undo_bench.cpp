// Memory and time of Inkmoor's undo history: 1000 snapshots of a 1 MB document under a few
// kinds of editing, against the 100 MB the history may take and the 2 GB that 1000 whole
// copies would.
// Usage: textpad-undo-bench

#include "bench_tools.h"
#include "textpad/undo_history.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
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

struct Scenario {
    const char* name;
    std::function<void(QString&, QRandomGenerator&, int)> edit;
};

void run(const Scenario& scenario)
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
    std::printf("%-28s stored %7.1f MB  rss +%7.1f MB  record %6.2f ms (max %6.1f)  undo %6.2f ms"
                "  %s\n",
                scenario.name, stored / 1048576.0, (after - before) / 1024.0, recordMs, slowestMs,
                undoMs, stored < kLimit ? "under 100 MB" : "OVER 100 MB");
}

} // namespace

int main()
{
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
    for (const Scenario& scenario : scenarios)
        run(scenario);
    return 0;
}
