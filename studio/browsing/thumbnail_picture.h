#pragma once
// The picture of a thumbnail cell: the thumbnail fitted and centred, a lock for a protected
// file, a note for one that cannot be read, and the pressed or raised edge while clicked.

#include <QImage>
#include <QWidget>

class QPainter;

namespace pixmoor {

class ThumbnailPicture : public QWidget {
public:
    enum class Kind { Empty, Pending, Picture, Locked, Unreadable };
    explicit ThumbnailPicture(QWidget* parent) : QWidget(parent) {}

    void display(Kind kind, const QImage& image = QImage())
    {
        m_kind = kind;
        m_image = image;
        m_scaled = QImage();
        update();
    }
    Kind kind() const { return m_kind; }
    QImage image() const { return m_image; }
    void setLook(int look)
    {
        m_look = look;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void paintLock(QPainter& painter, const QRect& area);

    Kind m_kind = Kind::Empty;
    QImage m_image;
    QImage m_scaled;
    QSize m_scaledFor;
    int m_look = 0;
};

} // namespace pixmoor
