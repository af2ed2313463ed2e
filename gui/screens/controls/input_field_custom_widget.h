// A labelled number field, 100 x 40 pixels, with a small label above the text. The owner passes
// the text to show and the operation that takes every commit; commits may repeat. Besides the
// commits of its line edit, a focused field commits on a pointer press or release anywhere
// outside it, also on a background that takes no focus.
#pragma once

#include <QEvent>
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
    ~InputFieldCustomWidget() override;

    void setState(const QString& text, bool enabled);
    QString label() const;
    CommitLineEdit* field() const { return field_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label_;
    CommitLineEdit* field_;
    CommitHandler onCommit_;
    // The last pointer event committed on: Qt hands one press to each widget up the parent chain.
    QEvent::Type lastPointerType_ = QEvent::None;
    quint64 lastPointerTime_ = 0;
};

}  // namespace vrlgui
