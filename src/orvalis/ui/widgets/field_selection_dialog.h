// The field selection dialog ("Field Selection") of the database editor's export: ticks the
// fields to export and chooses a record limit.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <optional>

namespace orv {

class TfrmFieldSelection : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFieldSelection(const QStringList& fields, QWidget* parent = nullptr);

    // Indexes of the ticked fields, in list order.
    std::vector<int> Selected() const;
    // The record limit: -1 for "All"; nullopt when the text is no number.
    std::optional<int> Limit() const;
    void SetLimitText(const QString& text) { cbLimit_.setCurrentText(text); }
    void SelectAll(bool ticked);
    void InvertSelection();
    QListWidget& Fields() { return lbFields_; }

    void accept() override;

private:
    QListWidget lbFields_;
    QComboBox cbLimit_;
};

}  // namespace orv
