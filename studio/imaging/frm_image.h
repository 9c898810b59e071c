#pragma once
// An image window. Shows one image scaled to fit; in quick view it is the only window
// and closing it ends the process.

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

namespace pixmoor {

class frmImage : public QWidget {
    Q_OBJECT
public:
    explicit frmImage(QWidget* owner = nullptr);

    bool OpenFile(const QString& path);
    QString Tag; // the path of the image shown
    QString loadError() const { return m_error; }
    std::function<void()> onUnload;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QImage m_image;
    QString m_error;
};

} // namespace pixmoor
