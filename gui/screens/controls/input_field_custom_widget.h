// A labelled number field, 100 x 40 pixels, with a small label above the text. The owner passes
// the text to show and the operation that takes every commit; commits may repeat.
#pragma once

#include <QWidget>

#include <functional>

#include "gui/screens/controls/commit_line_edit.h"

class QLabel;

namespace vrlgui {

class InputFieldCustomWidget : public QWidget {
    Q_OBJECT

public:
    using CommitHandler = std::function<void(const QString&)>;

    InputFieldCustomWidget(const QString& label, CommitHandler onCommit, QWidget* parent = nullptr);

    void setState(const QString& text, bool enabled);
    QString label() const;
    CommitLineEdit* field() const { return field_; }

private:
    QLabel* label_;
    CommitLineEdit* field_;
    CommitHandler onCommit_;
};

}  // namespace vrlgui
