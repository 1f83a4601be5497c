// The two-value dialog "Change" (TfChangeValues): two labelled edit fields, prefilled; the
// caller reads both texts after OK. Used by "Change control" and "Distance to start".
#pragma once
#include <QDialog>
#include <QLineEdit>
#include <optional>
#include <utility>

namespace orv {

class TfChangeValues : public QDialog {
    Q_OBJECT
public:
    TfChangeValues(const QString& label1, const QString& value1, const QString& label2, const QString& value2,
                   QWidget* parent = nullptr);
    QLineEdit& From() { return eFrom_; }
    QLineEdit& To() { return eTo_; }
    // Shows the dialog; both texts when closed with OK.
    static std::optional<std::pair<QString, QString>> Ask(QWidget* parent, const QString& label1, const QString& value1,
                                                          const QString& label2, const QString& value2);

private:
    QLineEdit eFrom_;
    QLineEdit eTo_;
};

}  // namespace orv
