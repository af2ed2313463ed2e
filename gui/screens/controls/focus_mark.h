// A ring around whichever control of a screen has the keyboard focus. The style marks focus only
// on text fields, and controls with a style sheet of their own get no mark from it at all, so
// the ring is drawn by a frame of ours that follows the focus, in the theme's focus colour.
#pragma once

#include <QColor>
#include <QFocusFrame>
#include <QObject>
#include <QPointer>

namespace vrlgui {

class FocusRing : public QFocusFrame {
    Q_OBJECT

public:
    static constexpr int kLineWidth = 2;

    explicit FocusRing(QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

class FocusMark : public QObject {
    Q_OBJECT

public:
    // Marks the focused control inside `scope` and nothing else (popups and dialogs are left alone).
    explicit FocusMark(QWidget* scope);
    ~FocusMark() override;

    void setColor(const QColor& color);
    // The control marked now, or null.
    QWidget* markedWidget() const;

    // The control that a focus on `widget` stands for: a spin box or drop-down for its text field.
    static QWidget* controlOf(QWidget* widget);

private:
    void follow(QWidget* now);

    QPointer<QWidget> scope_;
    // The ring lives beside the control it marks, so it goes when that control's parent goes.
    QPointer<FocusRing> ring_;
    QColor color_;
};

}  // namespace vrlgui
