#pragma once
// uButton: the suite's flat push button. A black rectangle with a thin white outline and a
// centred white caption; only the caption reacts to the mouse.

#include <QString>
#include <QWidget>

namespace ks {

// Parts of the button in pixels for a control of the given size (the caption sits 90 twips
// in from the left and right and 20 twips down; the focus mark 20 twips inside the outline).
struct FlatButtonGeometry {
    QRect outline;
    QRect focusMark;
    QRect caption;
};
FlatButtonGeometry LayoutFlatButton(const QSize& size, qreal dpi = 96.0);

class uButton : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kDefaultCaption = "Command";

    explicit uButton(QWidget* parent = nullptr);
    explicit uButton(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // A disabled button shows a greyed caption, takes no clicks, no focus and no Enter.
    bool Enabled() const { return isEnabled(); }

    // The outline is red between a press and a release on the caption.
    bool isPressedLook() const { return m_pressed; }
    FlatButtonGeometry parts() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_caption;
    bool m_pressed = false;
};

} // namespace ks
