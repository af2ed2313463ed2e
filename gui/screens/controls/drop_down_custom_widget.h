// A drop-down inside a rounded border whose colour the owner uses as a status colour. Only a
// pick by the user calls `onChanged`; setting the shown state never does.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QStringList>

#include <functional>
#include <optional>

namespace vrlgui {

class DropDownCustomWidget : public QComboBox {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(std::optional<QString>)>;

    DropDownCustomWidget(int width, int menuWidth, int height, QWidget* parent = nullptr);

    void setOnChanged(ChangeHandler handler) { onChanged_ = std::move(handler); }
    // The shown state; a value not among the items shows no selection. The list is rebuilt only
    // when the items differ, so an open list is not disturbed by a repaint.
    void setState(const std::optional<QString>& value, const QStringList& items, const QColor& borderColor,
                  const QColor& listColor = QColor(), const QColor& textColor = QColor());

    std::optional<QString> value() const;
    QColor borderColor() const { return borderColor_; }
    int menuWidth() const { return menuWidth_; }

protected:
    void showPopup() override;

private:
    void applyStyle();

    ChangeHandler onChanged_;
    QColor borderColor_;
    QColor listColor_;
    QColor textColor_;
    int menuWidth_;
};

}  // namespace vrlgui
