#include "frm_image.h"

#include "suite/file_helpers.h"

#include <QCloseEvent>
#include <QImageReader>
#include <QPainter>

namespace pixmoor {

frmImage::frmImage(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmImage"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 480);
}

bool frmImage::OpenFile(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    m_image = reader.read();
    m_error = m_image.isNull()
                  ? QStringLiteral("Cannot show \"%1\": %2").arg(ks::FileNamePart(path), reader.errorString())
                  : QString();
    update();
    return !m_image.isNull();
}

void frmImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (m_image.isNull()) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_error);
        return;
    }
    const QSize shown = m_image.size().scaled(size(), Qt::KeepAspectRatio).boundedTo(m_image.size());
    QRect target(QPoint(), shown);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

void frmImage::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (onUnload)
        onUnload();
}

} // namespace pixmoor
