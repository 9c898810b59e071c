// Renders each of the twelve skins to OUTDIR/skin-NN.png (a main window with a menu bar, a
// message box and a value prompt) and all of them to OUTDIR/all-skins.png.
// Usage: skin-gallery OUTDIR   (runs headless with QT_QPA_PLATFORM=offscreen)
//        skin-gallery --show SKIN  (opens the three windows on the screen; F2 shows the next skin)

#include "suite/flat_button.h"
#include "suite/message_box.h"
#include "suite/skin.h"
#include "suite/value_prompt.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QStatusBar>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// This window is used both for the screenshots and for the --show mode. It holds a reference to a
// skin number owned by the caller, so a change to that int takes effect at the next RefreshFull.
class GalleryWindow : public QMainWindow, public ks::SkinnedWindow {
public:
    explicit GalleryWindow(int& skinNumber) : m_skinNumber(skinNumber)
    {
        setWindowIcon(QIcon(QStringLiteral(":/kelbrin/icons/pixmoor.png")));
        // The menus are left empty; they are there only so the menu bar appears under each skin.
        for (const char* menu : {"&File", "&Edit", "&View", "&Options", "&Window", "&Help"})
            menuBar()->addMenu(QString::fromLatin1(menu));
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        m_hint = new QLabel(QStringLiteral("Hint: type a command word, or drop images here"));
        auto* list = new QListWidget;
        list->addItems({QStringLiteral("sunset.jpg"), QStringLiteral("harbour.png"),
                        QStringLiteral("moorland.tif")});
        auto* row = new QHBoxLayout;
        m_text = new QLabel(QStringLiteral("Window text"));
        row->addWidget(m_text);
        row->addStretch();
        auto* disabled = new ks::uButton(QStringLiteral("Disabled"));
        disabled->setEnabled(false);
        // Each button is fixed at its current size so that the row's layout cannot stretch it.
        disabled->setFixedSize(disabled->size());
        auto* run = new ks::uButton(QStringLiteral("Run"));
        run->setFixedSize(run->size());
        row->addWidget(disabled);
        row->addWidget(run);
        layout->addWidget(m_hint);
        layout->addWidget(list);
        layout->addLayout(row);
        setCentralWidget(central);
        resize(470, 230);
        // RefreshFull runs last, after m_hint exists, so the window is already skinned when it is
        // first shown.
        RefreshFull();
    }

    // The window is repainted with the current skin number. The hint label then takes the skin's
    // label colour while the skin is attached, and otherwise reverts to the window's own text
    // colour.
    void RefreshFull() override
    {
        ks::PaintSkin(this, m_skin, m_skinNumber);
        QPalette palette = m_hint->palette();
        palette.setColor(QPalette::WindowText, m_skin.isAttached()
                                                   ? m_skin.labelColor()
                                                   : this->palette().color(QPalette::WindowText));
        m_hint->setPalette(palette);
    }

private:
    // The referenced int must outlive the window: in --show mode it is a static, and in the loop
    // it is a local declared before the loop.
    int& m_skinNumber;
    ks::platform::CaptionSkin m_skin;
    QLabel* m_hint = nullptr;
    QLabel* m_text = nullptr;
};

// The window is shown, activated and its pending events processed before grabbing, so the layout
// and painting have happened and the grab captures the active look.
QImage Shot(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    return window->grab().toImage();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kelbrin/icons/pixmoor.png")));
    if (argc < 2) {
        QTextStream(stderr) << "usage: skin-gallery OUTDIR\n";
        // Exit code 2 marks a missing argument; 1 marks a failure to create or write output.
        return 2;
    }
    if (QString::fromLocal8Bit(argv[1]) == QLatin1String("--show")) {
        // The variable is static so that the F2 lambda can use it without a capture and it stays
        // valid through exec. It defaults to skin 6, and a non-numeric argument gives 0.
        static int shown = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 6;
        ks::SetDialogSkin(&shown);
        auto* window = new GalleryWindow(shown);
        window->setWindowTitle(QStringLiteral("Pixmoor - %1").arg(ks::SkinMenuCaption(shown)));
        window->move(100, 100);
        window->show();
        auto* box = new ks::frmMsgBox(QStringLiteral("Save the changes to \"moorland.tif\"?"),
                                      QStringLiteral("Save,Save As,Dont Save,Cancel"), window);
        box->move(100, 420);
        box->show();
        auto* prompt = new ks::frmValue(window);
        prompt->move(700, 100);
        prompt->show();
        // F2 walks through the skins the way the skin menu does.
        auto* next = new QShortcut(QKeySequence(Qt::Key_F2), window);
        // An application-wide context lets F2 work even while the message box or the prompt has
        // focus.
        next->setContext(Qt::ApplicationShortcut);
        QObject::connect(next, &QShortcut::activated, [window] {
            // The counter wraps from the last skin back to 0.
            shown = (shown + 1) % ks::kSkinCount;
            window->setWindowTitle(QStringLiteral("Pixmoor - %1").arg(ks::SkinMenuCaption(shown)));
            ks::ApplySkinToAllWindows();
        });
        return app.exec();
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) {
        QTextStream(stderr) << "skin-gallery: cannot create " << out << "\n";
        return 1;
    }
    int skinNumber = 0;
    // One int drives both the dialogs and each GalleryWindow, so it is set before each window is
    // built.
    ks::SetDialogSkin(&skinNumber);
    QList<QImage> sheets;
    for (int skin = 0; skin < ks::kSkinCount; ++skin) {
        skinNumber = skin;
        // The window, box and prompt are rebuilt for each skin and destroyed at the end of each
        // pass.
        GalleryWindow window(skinNumber);
        window.setWindowTitle(QStringLiteral("Pixmoor - %1 (skin %2)")
                                  .arg(ks::SkinMenuCaption(skin).trimmed())
                                  .arg(skin));
        const QImage main = Shot(&window);
        window.hide();
        ks::frmMsgBox box(QStringLiteral("The image \"moorland.tif\" has changed. Save the "
                                         "changes before closing?"),
                          QStringLiteral("Save,Save As,Dont Save,Cancel"));
        const QImage message = Shot(&box);
        box.hide();
        ks::frmValue prompt;
        prompt.Text1()->setText(QStringLiteral("90"));
        const QImage value = Shot(&prompt);
        prompt.hide();

        const int gap = 12;
        // The main window sits above the message box in the left column, with the prompt to the
        // right. For example, widths 470, 400 and 300 give 470 + 300 + 36 = 806.
        const int width = std::max(main.width(), message.width()) + value.width() + 3 * gap;
        // The height is a 28-pixel title strip, plus the taller of the two columns, plus the top
        // and bottom gaps.
        const int height =
            28 + std::max(main.height() + message.height() + gap, value.height()) + 2 * gap;
        QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(228, 230, 234));
        QPainter p(&sheet);
        p.setPen(QColor(40, 40, 40));
        QFont font = p.font();
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(gap, 4, width, 22), Qt::AlignVCenter,
                   QStringLiteral("%1  \"%2\"%3")
                       .arg(skin)
                       .arg(ks::SkinMenuCaption(skin))
                       .arg(skin == ks::kSkinNone
                                ? QStringLiteral("  (native frames: drawn by the window manager)")
                                : QString()));
        p.drawImage(gap, 28 + gap, main);
        p.drawImage(gap, 28 + 2 * gap + main.height(), message);
        p.drawImage(2 * gap + std::max(main.width(), message.width()), 28 + gap, value);
        p.end();
        const QString name =
            QStringLiteral("%1/skin-%2.png").arg(out).arg(skin, 2, 10, QLatin1Char('0'));
        if (!sheet.save(name)) {
            QTextStream(stderr) << "skin-gallery: cannot write " << name << "\n";
            return 1;
        }
        sheets.append(sheet);
    }
    // All skins on one page, three across.
    const int across = 3;
    int cellW = 0;
    int cellH = 0;
    for (const QImage& s : sheets) {
        cellW = std::max(cellW, s.width());
        cellH = std::max(cellH, s.height());
    }
    // The row count is a ceiling division, so 12 sheets make 4 rows and 10 sheets also make 4
    // rows.
    QImage all(across * cellW, ((int(sheets.size()) + across - 1) / across) * cellH,
               QImage::Format_ARGB32_Premultiplied);
    all.fill(QColor(228, 230, 234));
    QPainter p(&all);
    for (int i = 0; i < sheets.size(); ++i)
        p.drawImage((i % across) * cellW, (i / across) * cellH, sheets[i]);
    p.end();
    // This save is not checked, and the summary line is printed regardless of its result.
    all.save(out + QStringLiteral("/all-skins.png"));
    QTextStream(stdout) << "skin-gallery: wrote " << sheets.size() << " skins to " << out << "\n";
    return 0;
}
