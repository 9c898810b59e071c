#pragma once
// The suite's message boxes are modal: for tests of whole windows, something has to note
// each box's text and close it without an answer. `texts` holds what was shown, in order.

#include "suite/message_box.h"

#include <QLabel>
#include <QStringList>
#include <QTimer>

namespace testing {

class MessageBoxCloser {
public:
    MessageBoxCloser()
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (ks::frmMsgBox* box = ks::CurrentMessageBox(); box && box->isVisible()) {
                texts << box->lblMsg()->text();
                box->close();
            }
        });
        m_timer.start();
    }

    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace testing
