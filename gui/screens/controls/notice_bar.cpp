/*
 * Keeps one NoticeBar per window, found by object name among the window's direct children or made
 * on demand, and shows a message at the bottom centre of the window for four seconds. The bar
 * filters its window's resize events to stay centred while shown. showSnackBar is the entry point
 * that routes a message to the caller's window.
 */
#include "gui/screens/controls/notice_bar.h"

#include <QEvent>
#include <QTimer>

namespace vrlgui {

namespace {
const char* const kBarName = "noticeBar";
}

NoticeBar::NoticeBar(QWidget* window) : QLabel(window), hideTimer_(new QTimer(this)) {
    setObjectName(QString::fromLatin1(kBarName));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // The bar takes no clicks, so widgets under it stay usable while it shows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideTimer_->setSingleShot(true);
    connect(hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    hide();
}

NoticeBar* NoticeBar::forWindow(QWidget* window) {
    // Only direct children are searched, so each window gets a bar of its own and a child window's
    // bar is not reused.
    if (auto* bar = window->findChild<NoticeBar*>(QString::fromLatin1(kBarName), Qt::FindDirectChildrenOnly)) {
        return bar;
    }
    return new NoticeBar(window);
}

void NoticeBar::showNotice(const QString& text, bool error) {
    lastText_ = text;
    lastWasError_ = error;
    // The count grows with every notice, including a repeat of the same text.
    ++noticeCount_;
    setText(text);
    setAccessibleName(text);
    // Stadium outline: the radius is half the bar's height.
    setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 20px; padding: 8px 24px; }")
                      .arg(error ? QStringLiteral("#D32F2F") : QStringLiteral("#009688")));
    place();
    show();
    raise();
    // Restarting the single-shot timer gives each new notice the full four seconds, even when an
    // earlier one is still on screen.
    hideTimer_->start(kDisplayMilliseconds);
}

bool NoticeBar::eventFilter(QObject* watched, QEvent* event) {
    // Resizes while hidden are ignored; showNotice places the bar again before showing it.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        place();
    }
    return QLabel::eventFilter(watched, event);
}

void NoticeBar::place() {
    const QWidget* window = parentWidget();
    // A 300-pixel-wide window gives a 260-pixel bar at x 20. A 120-pixel window gives 80, raised
    // to 100, at x 10. Windows wider than 640 cap the bar at 600. The bar's top sits 60 pixels
    // above the window's bottom edge.
    const int width = std::min(window->width() - 40, 600);
    setFixedWidth(std::max(width, 100));
    setFixedHeight(40);
    move((window->width() - this->width()) / 2, window->height() - height() - 20);
}

void showSnackBar(QWidget* caller, const QString& text, bool error) {
    if (caller == nullptr || !caller->isVisible()) {
        return;
    }
    NoticeBar::forWindow(caller->window())->showNotice(text, error);
}

}  // namespace vrlgui
