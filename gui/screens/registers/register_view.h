// The register panel: a toolbar (revert, read from the chip, toggle the view, export, import) over
// a scrolling table of one row per bit field or per register, each a label and its editor beside
// it, or below it where the column is too narrow for both (the rows fit their column). The
// view holds no register data: every refresh reads the register map and the controller's view
// mode; the rows are made anew whenever the rows to show differ from the shown ones.
#pragma once

#include <QFrame>

#include <vector>

#include "gui/screens/registers/register_rows.h"
#include "gui/screens/registers/register_view_context.h"

class QGridLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace vrlgui {

class RegisterEditor;

class RegisterView : public QFrame {
    Q_OBJECT

public:
    static constexpr int kToolButtonSize = 35;

    explicit RegisterView(RegisterViewContext context, QWidget* parent = nullptr);

    void refresh();

    QToolButton* revertButton() const { return revert_; }
    QToolButton* readButton() const { return read_; }
    QToolButton* toggleButton() const { return toggle_; }
    QToolButton* exportButton() const { return export_; }
    QToolButton* importButton() const { return import_; }
    QScrollArea* table() const { return scroll_; }
    const std::vector<QLabel*>& labels() const { return labels_; }
    const std::vector<RegisterEditor*>& editors() const { return editors_; }
    // The editor whose key is the name followed by "#Key"; none when no row has it.
    RegisterEditor* editorOf(const QString& name) const;
    // Whether each editor stands below its label.
    bool rowsStacked() const { return stacked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the labels and editors in the grid, beside or below each other for the table's width.
    void placeRows();
    bool fitsSideBySide() const;
    void rebuildRows(const std::vector<RegisterRow>& rows);
    bool sameRows(const std::vector<RegisterRow>& rows) const;
    void toggleView();

    RegisterViewContext context_;
    QToolButton* revert_;
    QToolButton* read_;
    QToolButton* toggle_;
    QToolButton* export_;
    QToolButton* import_;
    QScrollArea* scroll_;
    QWidget* rowsHolder_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<QLabel*> labels_;
    std::vector<RegisterEditor*> editors_;
    bool stacked_ = false;
};

}  // namespace vrlgui
