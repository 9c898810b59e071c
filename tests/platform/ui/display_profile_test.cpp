// The display's profile as the X server publishes it (the root window's _ICC_PROFILE, set here
// as colord would), and pictures shown in it: the imaging control and the thumbnails, against
// the vips tool's conversion of the same file into the same profile. Off, stored values show.

#include "colour_patches.h"
#include "platform/desktop/thumbnail_loader.h"
#include "platform/image/display_colour.h"
#include "platform/ui/display_profile.h"
#include "platform/ui/imaging.h"

#include <QApplication>
#include <QColorSpace>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>
#include <cstring>
#include <xcb/xcb.h>

using namespace ks::platform;

namespace {

// Sets (or with empty bytes deletes) the root window's profile, as colord does.
void publishProfile(const QByteArray& icc)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    static const char name[] = "_ICC_PROFILE";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (icc.isEmpty())
        xcb_delete_property(connection, root, atom->atom);
    else
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL,
                            8, uint32_t(icc.size()), icc.constData());
    std::free(atom);
    // A round trip: the change has reached the server when the answer is back.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

class DisplayProfileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void picturesShowInThePublishedProfile();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    bool vips(const QStringList& arguments);
    QTemporaryDir m_dir;
};

bool DisplayProfileTest::vips(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("vips"), arguments);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

void DisplayProfileTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty())
        QSKIP("the vips tool is missing (Debian: libvips-tools)");
    QFile wide(path(QStringLiteral("wide.icc")));
    QVERIFY(wide.open(QIODevice::WriteOnly));
    wide.write(QColorSpace(QColorSpace::AdobeRgb).iccProfile());
    wide.close();
    QFile display(path(QStringLiteral("display.icc")));
    QVERIFY(display.open(QIODevice::WriteOnly));
    display.write(QColorSpace(QColorSpace::DisplayP3).iccProfile());
    display.close();
    QVERIFY(fixtures::ColourPatches().save(path(QStringLiteral("plain.png"))));
    QVERIFY(vips({QStringLiteral("copy"), path(QStringLiteral("plain.png")),
                  path(QStringLiteral("wide.jpg")) + QStringLiteral("[Q=100,profile=") +
                      path(QStringLiteral("wide.icc")) + QLatin1Char(']')}));
    QVERIFY(vips({QStringLiteral("icc_transform"), path(QStringLiteral("wide.jpg")),
                  path(QStringLiteral("expected.png")), path(QStringLiteral("display.icc")),
                  QStringLiteral("--embedded")}));
}

void DisplayProfileTest::cleanupTestCase()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        publishProfile({});
    SetDisplayColourSpace(QColorSpace());
    SetDisplayColourManagement(true);
}

void DisplayProfileTest::picturesShowInThePublishedProfile()
{
    // Nothing published: sRGB.
    QVERIFY(ReadDisplayProfile().isEmpty());
    QVERIFY(!UseDisplayProfile());
    QCOMPARE(DisplayColourSpace(), QColorSpace(QColorSpace::SRgb));

    QFile display(path(QStringLiteral("display.icc")));
    QVERIFY(display.open(QIODevice::ReadOnly));
    const QByteArray profile = display.readAll();
    publishProfile(profile);
    QCOMPARE(ReadDisplayProfile(), profile);
    QVERIFY(UseDisplayProfile());
    QCOMPARE(DisplayColourSpace(), QColorSpace(QColorSpace::DisplayP3));

    QImage expected(path(QStringLiteral("expected.png")));
    expected = expected.convertToFormat(QImage::Format_RGB32);
    const QString file = path(QStringLiteral("wide.jpg"));

    // The control, fitted: a picture smaller than the control sits in its middle.
    ImagingControl control;
    control.resize(200, 200);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    control.setFileName(file);
    QVERIFY(control.hasImage());
    const auto shownPicture = [&control] {
        return control.grab().toImage().copy(68, 68, 64, 64).convertToFormat(QImage::Format_RGB32);
    };
    int difference = fixtures::LargestPatchDifference(shownPicture(), expected);
    QVERIFY2(difference >= 0 && difference <= 3, qPrintable(QString::number(difference)));
    // Zoomed by the user, too: twice as large, still in the middle.
    control.setZoomEnabled(true);
    control.zoomAt(2.0);
    difference = fixtures::LargestPatchDifference(control.grab()
                                                      .toImage()
                                                      .copy(36, 36, 128, 128)
                                                      .scaled(64, 64)
                                                      .convertToFormat(QImage::Format_RGB32),
                                                  expected);
    QVERIFY2(difference >= 0 && difference <= 3, qPrintable(QString::number(difference)));
    control.zoomToFit();

    // The thumbnail, decoded and then again from the desktop's cache, which keeps the stored
    // values with their profile.
    for (const bool cached : {false, true}) {
        const ThumbnailResult thumbnail = LoadThumbnail(file, 128);
        QCOMPARE(thumbnail.fromCache, cached);
        difference = fixtures::LargestPatchDifference(
            thumbnail.picture.convertToFormat(QImage::Format_RGB32), expected);
        QVERIFY2(difference >= 0 && difference <= 3, qPrintable(QString::number(difference)));
    }

    // Off: the stored values, in the control and in the thumbnail.
    SetDisplayColourManagement(false);
    control.refresh();
    QTRY_VERIFY2_WITH_TIMEOUT(
        fixtures::LargestPatchDifference(shownPicture(), fixtures::ColourPatches()) <= 2,
        "stored values", 20000);
    QVERIFY(fixtures::LargestPatchDifference(
                LoadThumbnail(file, 128).picture.convertToFormat(QImage::Format_RGB32),
                fixtures::ColourPatches()) <= 2);
}

QTEST_MAIN(DisplayProfileTest)
#include "display_profile_test.moc"
