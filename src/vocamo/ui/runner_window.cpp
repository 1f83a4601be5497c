// The runner window.
#include "vocamo/ui/runner_window.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "vocamo/ui/speaker_texts.h"

namespace orv {

TfAndmed::TfAndmed(const tIndivTulemus& r, const QString& chip, int language, QWidget* parent) : QDialog(parent) {
    const SpeakerTexts& t = TextsFor(language);
    setObjectName("TfAndmed");
    setWindowTitle(t.runnerTitle);
    // The dialog stays above other windows and deletes itself when closed.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QString::fromStdString(r.name));
    QFont big = name->font();
    big.setBold(true);
    // The name is bold and 4 points larger than the default label font.
    big.setPointSize(big.pointSize() + 4);
    name->setFont(big);
    auto* klass = new QLabel(QString::fromStdString(r.className));
    klass->setObjectName("classLabel");
    auto* number = new QLabel("(" + QString::number(r.number) + ")");
    // info_ is kept for InfoText. The chip is inserted as given, so an empty chip leaves "SI: "
    // with nothing after it.
    info_ = t.clubLabel + ": " + QString::fromStdString(r.club) + "\n\nSI: " + chip + "\n\nStart: " +
            QString::fromStdString(r.startText) + "\nFinish: " + QString::fromStdString(r.finishText) + "\n\n" +
            t.resultLabel + ": " + QString::fromStdString(r.totalText);
    // The out-of-competition note is appended only for such runners.
    if (r.outOfCompetition) info_ += "\n\n" + t.notCompeting;
    auto* info = new QLabel(info_);
    auto* row = new QHBoxLayout;
    row->addWidget(klass);
    row->addWidget(number);
    row->addStretch();
    auto* open = new QPushButton(t.openClass);
    open->setDefault(true);
    auto* closeButton = new QPushButton(t.closeMenu);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(closeButton);
    layout->addWidget(name);
    layout->addLayout(row);
    layout->addWidget(info);
    layout->addLayout(buttons);
    // The class name is captured from the label, which holds r.className.
    const QString className = klass->text();
    connect(open, &QPushButton::clicked, this, [this, className] {
        // close() with WA_DeleteOnClose only schedules deletion, so the signal is still emitted
        // from a live object.
        close();
        emit openClass(className);
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // The size is fixed at the size hint, widened to at least 360 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

}  // namespace orv
