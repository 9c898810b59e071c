#pragma once
// The difference between two versions of a text, kept so either version can be rebuilt
// from the other: the spans that changed (found by DiffTexts), each with what it held before
// and after, so a few edits far apart cost their own lines and not the whole text between.

#include <QByteArray>
#include <QString>
#include <vector>

namespace ink {

// A text kept small: short ones as they are, long ones compressed.
class PackedText {
public:
    PackedText() = default;
    explicit PackedText(const QString& text);
    QString text() const;
    qsizetype size() const { return m_size; }
    qint64 bytes() const;

private:
    QString m_plain;
    QByteArray m_compressed;
    qsizetype m_size = 0;
    bool m_isCompressed = false;
};

// A change in place: [pos, pos + removed) of a text becomes `inserted`.
struct TextEdit {
    qsizetype pos = 0;
    qsizetype removed = 0;
    QString inserted;
};
// Applies `edits` one after the other, in place.
void ApplyEdits(QString& text, const std::vector<TextEdit>& edits);

class TextDelta {
public:
    static TextDelta between(const QString& from, const QString& to);
    // The delta of one change known by its place, without comparing the whole texts.
    // `removed` is what the edit's stretch held before.
    static TextDelta ofEdit(const QString& removed, const TextEdit& edit);

    QString forward(const QString& from) const; // the `to` text
    QString backward(const QString& to) const;  // the `from` text
    // The same as edits in place, in the order to apply them (last span first, so the
    // places of the others stay good).
    std::vector<TextEdit> edits(bool forward) const;
    qint64 bytes() const;
    int spanCount() const { return static_cast<int>(m_spans.size()); }

private:
    struct Span {
        qsizetype fromPos = 0; // where it starts in the older text
        qsizetype toPos = 0;   // and in the newer one
        PackedText removed;
        PackedText inserted;
    };
    // Rebuilds the `to` text from the `from` one (forward) or the other way round.
    QString apply(const QString& base, bool forward) const;

    std::vector<Span> m_spans;
};

} // namespace ink
