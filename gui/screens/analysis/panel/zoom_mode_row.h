#pragma once
// The zoom-mode buttons: autoscale, horizontal and vertical zoom, each highlighted while its
// setting is on. The two zoom modes are exclusive: pressing the mode that is on changes nothing.

#include <QWidget>

class QButtonGroup;
class QToolButton;

namespace vrlgui {

class AnalysisPanelState;

class ZoomModeRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIconSize = 50;

    ZoomModeRow(AnalysisPanelState& actions, const QString& helpText, QWidget* parent = nullptr);

    // The highlights follow the settings; the images and highlight take the theme's colours.
    void refresh(bool autoscale, bool horizontalZoom, const QColor& text, const QColor& highlight);

    QToolButton* autoscaleButton() const { return autoscale_; }
    QToolButton* horizontalButton() const { return horizontal_; }
    QToolButton* verticalButton() const { return vertical_; }

private:
    QToolButton* autoscale_;
    QToolButton* horizontal_;
    QToolButton* vertical_;
    QButtonGroup* zoomModes_;
    QColor textShown_;
    QColor highlightShown_;
};

}  // namespace vrlgui
