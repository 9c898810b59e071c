/*
 * Shows the margins window. The four boxes built by marginBox list the margin entries with the
 * state's current margins selected. OK reads the boxes into Margins, asks roomForText, and writes
 * state.margins only when the check passes. Print sets printAfterClose and accepts without taking
 * the boxes, and the caller prints after exec returns.
 */
#include "frm_page_setup.h"

#include "textpad/preview_rules.h"
#include "textpad/textpad_state.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace ink {
namespace {

QComboBox* marginBox(QWidget* frame, const QString& label, int y, double inches)
{
    auto* caption = new QLabel(label, frame);
    // The caption sits 3 pixels lower than its box so their text lines up.
    caption->setGeometry(24, y + 3, 100, 18);
    auto* box = new QComboBox(frame);
    box->setGeometry(129, y, 81, 24);
    box->addItems(MarginEntries());
    box->setCurrentIndex(MarginIndex(inches));
    caption->setBuddy(box);
    return box;
}

} // namespace

frmPageSetup::frmPageSetup(TextpadState& state, std::function<bool(const Margins&)> roomForText,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_state(state), m_roomForText(std::move(roomForText))
{
    setWindowTitle(QStringLiteral("Margins setup"));
    setFixedSize(263, 221);
    // Cleared on opening, so only the Print button leaves a print request behind.
    m_state.printAfterClose = false;

    auto* frame = new QGroupBox(this);
    frame->setGeometry(8, 4, 247, 160);
    m_left = marginBox(frame, QStringLiteral("Left    (in)"), 27, state.margins.left);
    m_right = marginBox(frame, QStringLiteral("Right   (in)"), 57, state.margins.right);
    m_top = marginBox(frame, QStringLiteral("Top   (in)"), 87, state.margins.top);
    m_bottom = marginBox(frame, QStringLiteral("Bottom   (in)"), 117, state.margins.bottom);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(18, 176, 61, 22);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setGeometry(100, 176, 61, 22);
    m_print = new QPushButton(QStringLiteral("Print..."), this);
    m_print->setGeometry(182, 176, 61, 22);
    connect(m_ok, &QPushButton::clicked, this, &frmPageSetup::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, &frmPageSetup::onPrint);

    // The window is centred on the primary screen's free area; with no screen it keeps its default
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Margins frmPageSetup::chosenMargins() const
{
    return {MarginAt(m_left->currentIndex()), MarginAt(m_right->currentIndex()),
            MarginAt(m_top->currentIndex()), MarginAt(m_bottom->currentIndex())};
}

void frmPageSetup::onOk()
{
    const Margins chosen = chosenMargins();
    // With no check supplied, any margins are accepted.
    if (m_roomForText && !m_roomForText(chosen)) {
        // The dialog stays open and state.margins is left unchanged, so the user can pick again.
        QMessageBox::information(this, QCoreApplication::applicationName(), kNoRoomMessage);
        return;
    }
    m_state.margins = chosen;
    accept();
}

void frmPageSetup::onPrint()
{
    // Prints with the margins in force before the window opened; the boxes are not taken.
    m_state.printAfterClose = true;
    accept();
}

} // namespace ink
