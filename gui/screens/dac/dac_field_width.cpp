/*
 * Widens a labelled input field so that its first QLabel child's text fits, keeping any wider
 * width.
 */
#include "gui/screens/dac/dac_field_width.h"

#include <QLabel>

#include <algorithm>

#include "gui/screens/controls/input_field_custom_widget.h"

namespace vrlgui {

void fitFieldToLabel(InputFieldCustomWidget* field) {
    const QLabel* label = field->findChild<QLabel*>();
    if (label == nullptr) {
        return;
    }
    // Six pixels of room beyond the text; a text 120 pixels wide needs 126, so a 100-pixel field
    // becomes 126 and a 150-pixel one stays 150.
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 6;
    field->setFixedWidth(std::max(field->width(), needed));
}

}  // namespace vrlgui
