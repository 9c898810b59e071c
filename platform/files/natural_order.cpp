/*
 * Orders names by comparing digit runs by value and other characters by case-folded code units.
 * NaturalCompareFolded compares text that is already folded. NaturalCompare folds both sides on
 * each call and breaks ties by the raw names. SortNaturally folds every name once up front and
 * sorts indices into that folded list.
 */
#include "natural_order.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace ks::platform {
namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

int NaturalCompareFolded(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    // A number written with more leading zeros comes first when all else is equal.
    int zeros = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && a[i] == QLatin1Char('0'))
                ++i;
            while (j < b.size() && b[j] == QLatin1Char('0'))
                ++j;
            // Only the first digit run whose leading zeros differ sets zeros. Example: a01 against
            // a1 gives zeros 1; the values tie and both names end together, so a01 comes first.
            if (zeros == 0)
                zeros = int((i - startA) - (j - startB));
            const qsizetype digitsA = i;
            const qsizetype digitsB = j;
            while (i < a.size() && isDigit(a[i]))
                ++i;
            while (j < b.size() && isDigit(b[j]))
                ++j;
            // Without leading zeros, the longer run is the larger number; of equal length,
            // the first differing digit decides. No overflow however long the run.
            if (i - digitsA != j - digitsB)
                return (i - digitsA) < (j - digitsB) ? -1 : 1;
            // The runs have equal length here, so comparing them as text orders them by value.
            const int cmp = a.mid(digitsA, i - digitsA).compare(b.mid(digitsB, j - digitsB));
            if (cmp != 0)
                return cmp;
            continue;
        }
        // Outside digit runs, characters are compared as UTF-16 code units, with no locale.
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the shorter one comes first.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return zeros > 0 ? -1 : (zeros < 0 ? 1 : 0);
}

int NaturalCompare(const QString& a, const QString& b)
{
    const int cmp = NaturalCompareFolded(a.toCaseFolded(), b.toCaseFolded());
    // Ties fall to a case-sensitive compare, so IMG3 comes before img3 because 'I' sorts below
    // 'i'.
    return cmp != 0 ? cmp : a.compare(b);
}

void SortNaturally(QStringList& names)
{
    std::vector<QString> folded;
    folded.reserve(size_t(names.size()));
    for (const QString& name : std::as_const(names))
        folded.push_back(name.toCaseFolded());
    std::vector<qsizetype> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
        const int cmp = NaturalCompareFolded(folded[size_t(x)], folded[size_t(y)]);
        // Names that tie after folding fall back to operator<, the same tie-break NaturalCompare
        // uses.
        return cmp != 0 ? cmp < 0 : names.at(x) < names.at(y);
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const qsizetype index : order)
        sorted.append(names.at(index));
    names = std::move(sorted);
}

} // namespace ks::platform
