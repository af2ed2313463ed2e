// The bordered, scrollable two-column table (label, control) that every analysis settings view
// is; columns as wide as their widest cell, cells vertically centred.
#pragma once

#include <QScrollArea>
#include <QString>

class QGridLayout;
class QLabel;

namespace vrlgui {

class AppColors;

class SettingsTable : public QScrollArea {
    Q_OBJECT

public:
    SettingsTable(const QString& name, const AppColors& colors, QWidget* parent = nullptr);

    // Shows the stored settings; the repaint tick calls it on the visible view.
    virtual void refresh() = 0;

    int rowCount() const;
    QString rowLabel(int row) const;
    bool rowShown(int row) const;
    QWidget* rowControl(int row) const;

protected:
    // Adds a row; the control's accessible name becomes the label without its trailing blanks
    // unless it has one already.
    int addRow(const QString& label, QWidget* control);
    void setRowLabel(int row, const QString& label);
    void setRowShown(int row, bool shown);
    // Colours of the box and the labels; every view calls it from its refresh.
    void refreshTable();
    QWidget* body() const { return body_; }

private:
    const AppColors& colors_;
    QWidget* body_;
    QGridLayout* grid_;
    QList<QLabel*> labels_;
    QList<QWidget*> controls_;
};

}  // namespace vrlgui
