// Theme brightness of the window.
#pragma once

namespace vrlgui {

enum class Brightness { light, dark };

}  // namespace vrlgui
