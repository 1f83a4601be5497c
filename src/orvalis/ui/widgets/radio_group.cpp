// Radio group: buttons are laid out vertically and numbered in order.
#include "orvalis/ui/widgets/radio_group.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace orv {

// Each button's id in the group is its position in items. That id is what ItemIndex returns and
// what SetItemIndex expects.
RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent) {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* rb = new QRadioButton(items[i], this);
        group_.addButton(rb, i);
        layout->addWidget(rb);
    }
}

int RadioGroup::ItemIndex() const { return group_.checkedId(); }

// An index with no button, such as -1, clears every button. Exclusivity is switched off around the
// loop because an exclusive group will not let its checked button be unchecked.
void RadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = group_.button(index)) {
        b->setChecked(true);
        return;
    }
    group_.setExclusive(false);
    for (QAbstractButton* b : group_.buttons()) b->setChecked(false);
    group_.setExclusive(true);
}

}  // namespace orv
