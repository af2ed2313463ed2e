// A text field that commits its text on Enter, on Tab or Backtab (the key keeps its effect) and
// on every focus loss, whether or not the text changed. A repaint does not overwrite a field
// that has the focus and was edited since its last commit.
#pragma once

#include <QLineEdit>

namespace vrlgui {

class CommitLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CommitLineEdit(QWidget* parent = nullptr);

    // The text a refresh wants to show; ignored while the user is editing.
    void setShownText(const QString& text);
    // Commits the current text now, as Enter does.
    void commit();

signals:
    void committed(const QString& text);
    void focusChanged(bool hasFocus);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace vrlgui
