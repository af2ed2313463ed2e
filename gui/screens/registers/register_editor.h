// The part the three register editors share: the row's key, its save button (disabled while a
// data exchange runs) and the status colours. Each editor shows a row of the register map and
// acts on the map when the user changes its value.
#pragma once

#include <QColor>
#include <QWidget>

#include "gui/screens/registers/register_rows.h"

class QHBoxLayout;
class QToolButton;

namespace vrlgui {

struct RegisterViewContext;

class RegisterEditor : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSaveButtonSize = 50;
    // The value's control: 250 pixels where the column has them, down to 150 in a narrow one.
    static constexpr int kValueWidth = 250;
    static constexpr int kLeastValueWidth = 150;

    RegisterEditor(RegisterViewContext& context, const RegisterRow& row, QWidget* parent = nullptr);

    // Shows the row's state; the row must be of this editor's kind and key.
    virtual void showRow(const RegisterRow& row);

    QString key() const { return key_; }
    RegisterEditorKind kind() const { return kind_; }
    QToolButton* saveButton() const { return save_; }
    // The save button and the value's control at its full width.
    QSize sizeHint() const override;

protected:
    // The register the save button writes.
    virtual int saveAddress() const = 0;
    QColor toneColor(RegisterTone tone) const;
    QHBoxLayout* rowLayout() const { return layout_; }
    // Adds the value's control beside the save button, as wide as the column lets it be.
    void addValueControl(QWidget* control);
    RegisterViewContext& context_;

private:
    void save();

    QString key_;
    RegisterEditorKind kind_;
    QHBoxLayout* layout_;
    QToolButton* save_;
};

}  // namespace vrlgui
