// Message box for record errors: warning or error, OK or Yes/No, as the rules decide.
#include "orvalis/ui/widgets/record_error_box.h"

#include <QMessageBox>

namespace orv {

RecordAction ShowRecordError(QWidget* parent, RecordOperation op, const std::exception& error) {
    const RecordErrorReport r = DescribeRecordError(op, error);
    const QString text = QString::fromStdString(r.message);
    const auto buttons = r.buttons == DialogButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    const auto answer = r.kind == DialogKind::Warning ? QMessageBox::warning(parent, "Orvalis", text, buttons)
                                                      : QMessageBox::critical(parent, "Orvalis", text, buttons);
    return answer == QMessageBox::No ? RecordAction::Abort : r.onYesOrOk;
}

}  // namespace orv
