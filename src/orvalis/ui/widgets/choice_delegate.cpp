// Choice delegate: combo box editor over the choices.
#include "orvalis/ui/widgets/choice_delegate.h"

#include <QComboBox>

namespace orv {

// A new combo box is made for each edit and filled from the current choices, so SetChoices takes
// effect at the next edit.
QWidget* ChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    combo->setEditable(editable_);
    combo->addItems(choices_);
    return combo;
}

// When the cell text is not among the choices of a non-editable combo box, setCurrentText leaves
// the selection as it is.
void ChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    combo->setCurrentText(index.data(Qt::EditRole).toString());
}

// Stores the combo box text, whether picked from the list or typed in.
void ChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

}  // namespace orv
