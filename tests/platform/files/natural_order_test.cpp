// The order names are shown in: letter case ignored, runs of digits by their value, as the
// desktop's file managers sort them, whatever the locale.
#include "platform/files/natural_order.h"

#include <QTest>

using namespace ks::platform;

class NaturalOrderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pairs_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second"); // strictly after first
        const auto row = [](const char* a, const char* b) {
            QTest::addRow("%s < %s", a, b) << QString::fromUtf8(a) << QString::fromUtf8(b);
        };
        row("img2.jpg", "img10.jpg");
        row("img2.jpg", "IMG3.jpg");
        row("IMG3.jpg", "img10.jpg");
        row("img9.jpg", "img10.jpg");
        row("img.jpg", "img1.jpg");
        row("img1.jpg", "img1a.jpg");
        row("a2b3.png", "a2b10.png");
        row("a10b1.png", "a11b0.png");
        row("photo 7.png", "photo 12.png");
        row("x99999999999999999999.png", "x100000000000000000000.png"); // past 64 bits
        row("img007.jpg", "img7.jpg"); // equal value: more leading zeros first
        row("img7.jpg", "img08.jpg");  // the value comes before the zeros
        row("Abc.png", "abc.png");     // alike but for case: a fixed order
        row("abc.png", "abd.png");
        row("2020-01-05.jpg", "2020-1-6.jpg");
    }
    void pairs()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QVERIFY(NaturalCompare(first, second) < 0);
        QVERIFY(NaturalCompare(second, first) > 0);
        QCOMPARE(NaturalCompare(first, first), 0);
    }

    void aListSorts()
    {
        QStringList names{"img10.png", "IMG3.png", "img2.png", "img1.png", "Img20.png",
                          "img02.png", "b.png",    "A.png",    "a.png"};
        SortNaturally(names);
        QCOMPARE(names, (QStringList{"A.png", "a.png", "b.png", "img1.png", "img02.png", "img2.png",
                                     "IMG3.png", "img10.png", "Img20.png"}));
    }
};

QTEST_GUILESS_MAIN(NaturalOrderTest)
#include "natural_order_test.moc"
