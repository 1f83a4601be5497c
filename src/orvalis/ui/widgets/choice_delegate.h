// A grid cell editor that offers a fixed list of choices (sex, ranking class names) in a
// combo box; the combo box stays editable so other texts can still be typed.
#pragma once
#include <QStringList>
#include <QStyledItemDelegate>

namespace orv {

class ChoiceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ChoiceDelegate(QStringList choices, bool editable, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), choices_(std::move(choices)), editable_(editable) {}
    void SetChoices(QStringList choices) { choices_ = std::move(choices); }
    const QStringList& Choices() const { return choices_; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList choices_;
    bool editable_;
};

}  // namespace orv
