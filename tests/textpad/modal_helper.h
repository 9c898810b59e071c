#pragma once
// Answers the next modal window (message box, file or print dialog) from a timer, since
// exec() does not return until someone does.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Polls for a modal widget other than `ignore` and hands it to `answer` once.
inline void AnswerNextModal(std::function<void(QWidget*)> answer, QWidget* ignore = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, ignore, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != ignore && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}
