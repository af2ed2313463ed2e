#pragma once
// An axis title written across a narrow strip, reading upwards (left of a plot) or downwards
// (right of it).

#include <QWidget>

namespace vrlgui {

class VerticalTitle : public QWidget {
    Q_OBJECT

public:
    VerticalTitle(const QString& text, bool readsUpwards, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    void setText(const QString& text);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool upwards_;
    QColor color_ = Qt::white;
};

}  // namespace vrlgui
