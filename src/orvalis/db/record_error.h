// What the operator is told when a delete, edit or save fails, and what happens next: the
// fixed messages per error kind with their dialog kind, buttons and action. Windows show
// the message and carry out the action; this module only decides.
#pragma once
#include <exception>
#include <string>

namespace orv {

enum class RecordOperation { Delete, Edit, Save };
enum class DialogKind { Warning, Error };
enum class DialogButtons { Ok, YesNo };
// Retry: try the operation again; Refresh: reread the table; RefreshRetry: both; Abort:
// drop the operation.
enum class RecordAction { Abort, Retry, Refresh, RefreshRetry };

struct RecordErrorReport {
    std::string message;
    DialogKind kind = DialogKind::Error;
    DialogButtons buttons = DialogButtons::Ok;
    RecordAction onYesOrOk = RecordAction::Abort;  // the action for Yes (Yes/No) or OK
    // No always aborts.
};

// The report for an error thrown by an operation of the data module (a DbError or any
// other exception).
RecordErrorReport DescribeRecordError(RecordOperation op, const std::exception& error);

}  // namespace orv
