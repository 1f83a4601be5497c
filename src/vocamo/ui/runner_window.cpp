// The runner window.
#include "vocamo/ui/runner_window.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orv::vocamo {

TfAndmed::TfAndmed(const tIndivTulemus& r, const QString& chip, QWidget* parent) : QDialog(parent) {
    setObjectName("TfAndmed");
    setWindowTitle("Võistleja andmed");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QString::fromStdString(r.name));
    QFont big = name->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    name->setFont(big);
    auto* klass = new QLabel(QString::fromStdString(r.className));
    klass->setObjectName("classLabel");
    auto* number = new QLabel("(" + QString::number(r.number) + ")");
    info_ = "Klubi: " + QString::fromStdString(r.club) + "\n\nSI: " + chip + "\n\nStart: " +
            QString::fromStdString(r.startText) + "\nFinish: " + QString::fromStdString(r.finishText) +
            "\n\nTulemus: " + QString::fromStdString(r.totalText);
    if (r.outOfCompetition) info_ += "\n\n-Väljaspool arvestust-";
    auto* info = new QLabel(info_);
    auto* row = new QHBoxLayout;
    row->addWidget(klass);
    row->addWidget(number);
    row->addStretch();
    auto* open = new QPushButton("&Ava klassi tulemuste aken");
    open->setDefault(true);
    auto* closeButton = new QPushButton("&Sulge");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(closeButton);
    layout->addWidget(name);
    layout->addLayout(row);
    layout->addWidget(info);
    layout->addLayout(buttons);
    const QString className = klass->text();
    connect(open, &QPushButton::clicked, this, [this, className] {
        close();
        emit openClass(className);
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

}  // namespace orv::vocamo
