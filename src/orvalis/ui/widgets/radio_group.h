// A framed group of radio buttons with one selected item index (-1 when none), the
// control kind whose value the form persistence stores as an integer.
#pragma once
#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace orv {

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int itemIndex READ ItemIndex WRITE SetItemIndex)
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const { return static_cast<int>(group_.buttons().size()); }

private:
    QButtonGroup group_;
};

}  // namespace orv
