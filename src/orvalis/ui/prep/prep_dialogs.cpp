// Race selection, check-list chooser, numbers-list line chooser and number entry.
#include "orvalis/ui/prep/prep_dialogs.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "orvalis/ui/widgets/list_items.h"

namespace orv {

namespace {

// The button box is parented to the dialog, which owns it, and is wired to accept and reject.
QDialogButtonBox* OkCancel(QDialog* d) {
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}

}  // namespace

TfSelectDays::TfSelectDays(int races, const QString& days, QWidget* parent) : QDialog(parent) {
    setObjectName("fSelectDays");
    setWindowTitle("Select races");
    auto* l = new QVBoxLayout(this);
    lbDays_.setObjectName("lbDays");
    for (int i = 0; i < races; ++i)
        AddTickItem(lbDays_, QString("%1.Race").arg(i + 1), i < days.size() && days[i] == 'X');
    l->addWidget(&lbDays_);
    l->addWidget(OkCancel(this));
    resize(220, 260);
}

QString TfSelectDays::Days() const {
    QString out;
    // One character per race, 'X' for ticked and '0' otherwise, so the example above comes back as
    // "X00".
    for (int i = 0; i < lbDays_.count(); ++i) out += lbDays_.item(i)->checkState() == Qt::Checked ? 'X' : '0';
    return out;
}

TfChooseSelect::TfChooseSelect(const QStringList& items, QWidget* parent) : QDialog(parent) {
    setObjectName("fChooseSelect");
    setWindowTitle("Choose reports");
    auto* l = new QVBoxLayout(this);
    lbItems_.setObjectName("lbItems");
    for (const QString& s : items) AddTickItem(lbItems_, s, false);
    // A double click on any item inverts the tick of every item.
    connect(&lbItems_, &QListWidget::itemDoubleClicked, this, [this] { InvertAll(); });
    l->addWidget(&lbItems_);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    l->addWidget(ok);
    resize(360, 320);
}

std::vector<int> TfChooseSelect::Ticked() const { return TickedRows(lbItems_); }

void TfChooseSelect::InvertAll() { InvertTicks(lbItems_); }

TfSelectNumber::TfSelectNumber(const QString& label, const QStringList& lines, QWidget* parent) : QDialog(parent) {
    setObjectName("fSelectNumber");
    setWindowTitle("Select first number for:");
    auto* l = new QVBoxLayout(this);
    auto* caption = new QLabel(label, this);
    caption->setObjectName("lLabel");
    l->addWidget(caption);
    lbNumbers_.setObjectName("lbNumbers");
    lbNumbers_.addItems(lines);
    l->addWidget(&lbNumbers_);
    if (lines.isEmpty()) {
        auto* none = new QLabel("No number file", this);
        none->setObjectName("lError");
        none->setStyleSheet("color: red; font-weight: bold");
        l->addWidget(none);
    }
    buttons_ = OkCancel(this);
    l->addWidget(buttons_);
    // The first line that is neither blank nor starts with '*' is preselected; if there is none,
    // no row is current and OK stays disabled.
    for (int i = 0; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty() && !lines[i].startsWith('*')) {
            lbNumbers_.setCurrentRow(i);
            break;
        }
    connect(&lbNumbers_, &QListWidget::currentRowChanged, this, [this] { UpdateOk(); });
    connect(&lbNumbers_, &QListWidget::itemDoubleClicked, this, [this] {
        if (OkEnabled()) accept();
    });
    UpdateOk();
    resize(260, 420);
}

bool TfSelectNumber::OkEnabled() const { return buttons_->button(QDialogButtonBox::Ok)->isEnabled(); }

void TfSelectNumber::UpdateOk() {
    const QListWidgetItem* item = lbNumbers_.currentItem();
    // OK is enabled for any current line that does not start with '*', a blank line included;
    // Number then gives no value for it.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(item && !item->text().startsWith('*'));
}

std::optional<int> TfSelectNumber::Number() const {
    const QListWidgetItem* item = lbNumbers_.currentItem();
    if (!item || item->text().startsWith('*')) return std::nullopt;
    bool ok = false;
    // The trimmed text must be a whole number other than 0, for example " 120 " gives 120 while
    // "abc" or "0" give no value.
    const int n = item->text().trimmed().toInt(&ok);
    if (!ok || n == 0) return std::nullopt;
    return n;
}

TfEnterNumber::TfEnterNumber(const QString& caption, const QString& label, int min, int max, int start,
                             QWidget* parent)
    : QDialog(parent) {
    setObjectName("fEnterNumber");
    setWindowTitle(caption);
    auto* l = new QFormLayout(this);
    seNumber_.setObjectName("seNumber");
    // The range is set before the value, so the QSpinBox clamps a start outside [min, max] to the
    // nearer limit.
    seNumber_.setRange(min, max);
    seNumber_.setValue(start);
    l->addRow(label, &seNumber_);
    l->addRow(OkCancel(this));
}

std::optional<int> TfEnterNumber::Ask(QWidget* parent, const QString& caption, const QString& label, int min, int max,
                                      int start) {
    TfEnterNumber d(caption, label, min, max, start, parent);
    // Shows the dialog modally; cancelling gives no value, OK gives the spin box value.
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.Value();
}

}  // namespace orv
