/*
 * Builds the black strip with its bar and Cancel button over a client widget, sharing one
 * EffectProgress with the running effect: the panel reads permille from it and sets cancelled on
 * Cancel or on destruction. A repeating timer first fires after kShowAfterMs, when the strip is
 * shown, then every kPollMs; the event filter keeps the strip at the client's foot as the client
 * resizes.
 */
#include "effect_progress_panel.h"

#include "platform/image/effect_progress.h"
#include "suite/flat_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>

namespace pixmoor {

EffectProgressPanel::EffectProgressPanel(QWidget* client,
                                         std::shared_ptr<ks::platform::EffectProgress> progress)
    : QWidget(client), m_progress(std::move(progress))
{
    setObjectName(QStringLiteral("EffectProgress"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);

    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid white; background: "
                                        "black; } QProgressBar::chunk { background: white; }"));
    m_cancel = new ks::uButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("EffectCancel"));
    m_cancel->setFixedSize(m_cancel->sizeHint());
    // The bar is half the button's height, so the strip's height follows the button's size hint.
    m_bar->setFixedHeight(m_cancel->height() / 2);
    connect(m_cancel, &ks::uButton::Click, this, [this] {
        m_progress->cancelled = true;
        m_cancel->setEnabled(false); // the work stops at its next piece
    });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(m_bar, 1);
    row->addWidget(m_cancel);

    hide();
    client->installEventFilter(this);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &EffectProgressPanel::poll);
    m_timer.start(kShowAfterMs);
}

EffectProgressPanel::~EffectProgressPanel()
{
    m_progress->cancelled = true;
}

void EffectProgressPanel::poll()
{
    if (isHidden()) {
        // The first tick shows the strip and switches the timer to the faster interval; later
        // ticks only update the bar.
        m_timer.setInterval(kPollMs);
        place();
        show();
        raise();
    }
    // A pass that cannot tell how far it is (the colour choice of the depth conversions)
    // follows a full bar: show it as busy rather than done.
    const int permille = m_progress->permille;
    if (permille >= 1000) {
        // A range of 0 to 0 makes the bar show as busy.
        m_bar->setRange(0, 0);
    } else {
        m_bar->setRange(0, 1000);
        m_bar->setValue(permille);
    }
}

void EffectProgressPanel::place()
{
    const QWidget* client = parentWidget();
    const int height = sizeHint().height();
    // Spans the client's full width at its bottom edge, at the layout's preferred height.
    setGeometry(0, client->height() - height, client->width(), height);
}

bool EffectProgressPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace pixmoor
