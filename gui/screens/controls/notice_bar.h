// The window's transient notice bar: white text on teal, or on red for the error form, shown for
// a few seconds. It keeps the last text and form so that owners and tests can read them back.
#pragma once

#include <QLabel>
#include <QString>

class QTimer;

namespace vrlgui {

class NoticeBar : public QLabel {
    Q_OBJECT

public:
    static constexpr int kDisplayMilliseconds = 4000;

    explicit NoticeBar(QWidget* window);

    void showNotice(const QString& text, bool error);
    QString lastText() const { return lastText_; }
    bool lastWasError() const { return lastWasError_; }
    int noticeCount() const { return noticeCount_; }

    // The window's bar, made on first use.
    static NoticeBar* forWindow(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QTimer* hideTimer_;
    QString lastText_;
    bool lastWasError_ = false;
    int noticeCount_ = 0;
};

// Shows `text` in the notice bar of the caller's window; dropped when the caller is gone or no
// longer on screen.
void showSnackBar(QWidget* caller, const QString& text, bool error = false);

}  // namespace vrlgui
