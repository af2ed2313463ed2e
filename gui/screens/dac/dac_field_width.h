// Widens a labelled field of the DAC screens so that its whole label shows; never narrower than
// the field's own 100 pixels.
#pragma once

namespace vrlgui {

class InputFieldCustomWidget;

void fitFieldToLabel(InputFieldCustomWidget* field);

}  // namespace vrlgui
