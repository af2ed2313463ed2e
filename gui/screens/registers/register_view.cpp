/*
 * Builds the register panel: a toolbar and a scroll area whose rows are rebuilt or updated by
 * refresh. refresh computes the rows for the controller's view mode and compares them by position
 * with the shown ones. If they differ, rebuildRows replaces every label and editor; if not, each
 * editor's showRow updates it in place. placeRows puts each editor beside its label or below it.
 * It runs after each rebuild and again from eventFilter whenever a viewport resize changes which
 * layout fits.
 */
#include "gui/screens/registers/register_view.h"

#include <algorithm>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/registers/register_controller.h"
#include "gui/screens/registers/register_actions.h"
#include "gui/screens/registers/register_editor.h"
#include "gui/screens/registers/register_view_drop_down.h"
#include "gui/screens/registers/register_view_spin_box.h"
#include "gui/screens/registers/register_view_spin_box4_register.h"

namespace vrlgui {

namespace {

constexpr int kGroupSpace = 24;
constexpr int kRowMargin = 6;
constexpr int kColumnSpace = 12;

// The tooltip also serves as the accessible name, since the button shows only an icon.
QToolButton* makeToolButton(QWidget* parent, const QString& tooltip, QStyle::StandardPixmap icon, int size) {
    auto* button = new QToolButton(parent);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(size, size);
    button->setAutoRaise(true);
    return button;
}

// registerSpinBox, and any value outside the three kinds, falls through to the register editor.
RegisterEditor* makeEditor(RegisterViewContext& context, const RegisterRow& row, QWidget* parent) {
    switch (row.kind) {
        case RegisterEditorKind::dropDown: return new RegisterViewDropDown(context, row, parent);
        case RegisterEditorKind::spinBox: return new RegisterViewSpinBox(context, row, parent);
        case RegisterEditorKind::registerSpinBox: break;
    }
    return new RegisterViewSpinBox4Register(context, row, parent);
}

}  // namespace

RegisterView::RegisterView(RegisterViewContext context, QWidget* parent)
    : QFrame(parent), context_(std::move(context)) {
    setObjectName(QStringLiteral("registerView"));
    setAccessibleName(QStringLiteral("Register View"));
    setFrameShape(QFrame::Box);

    revert_ =
        makeToolButton(this,
                       QStringLiteral("Revert registers values to defaults. This only imports them into the GUI. To "
                                      "save them to the device press save button next to each field."),
                       QStyle::SP_ArrowBack, kToolButtonSize);
    read_ =
        makeToolButton(this, QStringLiteral("Get registers from the chip"), QStyle::SP_BrowserReload, kToolButtonSize);
    toggle_ = makeToolButton(this, QStringLiteral("Toggle between the different views of Register View!"),
                             QStyle::SP_FileDialogDetailedView, kToolButtonSize);
    export_ = makeToolButton(this, QStringLiteral("Save registers to file"), QStyle::SP_ArrowDown, kToolButtonSize);
    import_ = makeToolButton(this,
                             QStringLiteral("Import registers from file. This op. does not save to device, only "
                                            "imports to app. state. To do that also, press the save button."),
                             QStyle::SP_ArrowUp, kToolButtonSize);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(4, 4, 4, 4);
    toolbar->setSpacing(2);
    toolbar->addWidget(revert_);
    toolbar->addWidget(read_);
    toolbar->addSpacing(kGroupSpace);
    toolbar->addWidget(toggle_);
    toolbar->addSpacing(kGroupSpace);
    toolbar->addWidget(export_);
    toolbar->addWidget(import_);
    toolbar->addStretch(1);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("registerTable"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // The rows fit the table's width (placeRows); should even the least row not, the table
    // scrolls sideways rather than cutting it.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The filter watches viewport resizes so the rows can switch between side by side and stacked.
    scroll_->viewport()->installEventFilter(this);
    // Transparent: the panel's background shows through.
    scroll_->viewport()->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addLayout(toolbar);
    layout->addWidget(scroll_, 1);

    connect(revert_, &QToolButton::clicked, this, [this] { revertRegisters(context_, this); });
    connect(read_, &QToolButton::clicked, this, [this] { getRegistersFromChip(context_, this); });
    connect(toggle_, &QToolButton::clicked, this, &RegisterView::toggleView);
    connect(export_, &QToolButton::clicked, this, [this] { exportRegisters(context_, this); });
    connect(import_, &QToolButton::clicked, this, [this] { importRegisters(context_, this); });
    // When the first rows are empty, sameRows matches the empty editor list and no rows holder is
    // made. eventFilter checks for that case.
    refresh();
}

void RegisterView::toggleView() {
    // Only flips the mode and asks for a repaint. The rows follow the new mode on the next
    // refresh.
    context_.controller.fieldView = !context_.controller.fieldView;
    context_.homePage.refreshMainPanel();
}

RegisterEditor* RegisterView::editorOf(const QString& name) const {
    // A linear search that returns the first editor with a matching key.
    for (RegisterEditor* editor : editors_) {
        if (editor->key() == name + kKeySuffix) return editor;
    }
    return nullptr;
}

bool RegisterView::sameRows(const std::vector<RegisterRow>& rows) const {
    // Only the count, kind, key and label are compared, because editors are made per kind and key.
    // Tooltips, values, ranges and tones are updated in place by refresh.
    if (rows.size() != editors_.size()) return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind != editors_[i]->kind() || rows[i].key != editors_[i]->key() ||
            rows[i].label != labels_[i]->text()) {
            return false;
        }
    }
    return true;
}

void RegisterView::rebuildRows(const std::vector<RegisterRow>& rows) {
    labels_.clear();
    editors_.clear();
    // Later, not now: the refresh may run inside a handler of one of the old rows.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    rowsHolder_ = new QWidget;
    rowsHolder_->setObjectName(QStringLiteral("registerRows"));
    // Deleting it here would fail: it belongs to the old holder, which deleteLater removes.
    grid_ = nullptr;  // the old one goes with the old rows
    for (const RegisterRow& row : rows) {
        auto* label = new QLabel(row.label, rowsHolder_);
        label->setToolTip(row.labelToolTip);
        // A long name breaks at its blanks rather than widen the label column past the panel.
        label->setWordWrap(true);
        RegisterEditor* editor = makeEditor(context_, row, rowsHolder_);
        label->setBuddy(editor);
        labels_.push_back(label);
        editors_.push_back(editor);
    }
    // The viewport already exists, so placeRows can measure its width before the new holder is
    // shown.
    placeRows();
    scroll_->setWidget(rowsHolder_);
    rowsHolder_->setAutoFillBackground(false);
}

bool RegisterView::fitsSideBySide() const {
    int labelWidth = 0;
    // Each label is measured at its unwrapped width.
    for (const QLabel* label : labels_) labelWidth = std::max(labelWidth, label->sizeHint().width());
    // Beside their labels the editors may give up half of what they can spare; below them they
    // keep more of their width.
    int editorWidth = 0;
    for (const RegisterEditor* editor : editors_) {
        // The average of the hint and the least width, rounded up. For example, labels up to 120
        // wide and an editor hinting 300 with a least width of 200 count as 250. The viewport then
        // needs 12 + 120 + 12 + 250 = 394 pixels.
        editorWidth = std::max(editorWidth, (editor->sizeHint().width() + editor->minimumSizeHint().width() + 1) / 2);
    }
    return scroll_->viewport()->width() >= kRowMargin * 2 + labelWidth + kColumnSpace + editorWidth;
}

void RegisterView::placeRows() {
    stacked_ = !fitsSideBySide();
    // A widget takes only one layout, so the old grid is deleted first. The labels and editors
    // remain children of the holder.
    delete grid_;
    grid_ = new QGridLayout(rowsHolder_);
    grid_->setContentsMargins(kRowMargin, 4, kRowMargin, 4);
    grid_->setHorizontalSpacing(kColumnSpace);
    grid_->setVerticalSpacing(2);
    int line = 0;
    for (size_t i = 0; i < labels_.size(); ++i) {
        if (stacked_) {
            // In stacked mode each row takes two grid lines, with the label above its editor in
            // the one column.
            grid_->addWidget(labels_[i], line++, 0, Qt::AlignBottom | Qt::AlignLeft);
            grid_->addWidget(editors_[i], line++, 0);
        } else {
            grid_->addWidget(labels_[i], line, 0, Qt::AlignVCenter | Qt::AlignLeft);
            grid_->addWidget(editors_[i], line++, 1, Qt::AlignVCenter | Qt::AlignLeft);
        }
    }
    // Side by side both columns are as wide as their widest cell; what is left over stays on the
    // right and below. Stacked, the one column takes the table's width.
    grid_->setColumnStretch(stacked_ ? 1 : 2, stacked_ ? 0 : 1);
    grid_->setColumnStretch(0, stacked_ ? 1 : 0);
    // The stretch row after the last one keeps the rows at the top when the table is taller than
    // they are.
    grid_->setRowStretch(line, 1);
}

bool RegisterView::eventFilter(QObject* watched, QEvent* event) {
    // A mismatch between fitsSideBySide and stacked_ means the current layout no longer suits the
    // width. Only then are the rows placed again, so ordinary resizes do not rebuild the grid.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && rowsHolder_ != nullptr &&
        fitsSideBySide() == stacked_) {
        placeRows();
    }
    // The event is always passed on, so the viewport still handles its own resize.
    return QFrame::eventFilter(watched, event);
}

void RegisterView::refresh() {
    // Only revert and read are disabled during a data exchange. Toggle, export and import stay
    // usable.
    const bool exchange = context_.exchangeRunning();
    revert_->setEnabled(!exchange);
    read_->setEnabled(!exchange);
    const std::vector<RegisterRow> rows =
        context_.controller.fieldView ? fieldRows(context_.device) : registerRows(context_.device, context_.controller);
    if (!sameRows(rows)) {
        rebuildRows(rows);
        // The new editors were already built from these rows, so no update pass is needed.
        return;
    }
    // labels_[i] and editors_[i] belong to rows[i], which sameRows has just confirmed.
    for (size_t i = 0; i < rows.size(); ++i) {
        labels_[i]->setToolTip(rows[i].labelToolTip);
        editors_[i]->showRow(rows[i]);
    }
}

}  // namespace vrlgui
