// The three record error handlers as one decision table.
#include "orvalis/db/record_error.h"

#include "orvalis/db/db_error.h"

namespace orv {

namespace {

// A Yes/No warning whose action is Retry, so Yes tries the operation again.
RecordErrorReport Ask(std::string msg) {
    return {std::move(msg), DialogKind::Warning, DialogButtons::YesNo, RecordAction::Retry};
}
// A warning with only an OK button that carries the given action.
RecordErrorReport Tell(std::string msg, RecordAction action) {
    return {std::move(msg), DialogKind::Warning, DialogButtons::Ok, action};
}

}  // namespace

RecordErrorReport DescribeRecordError(RecordOperation op, const std::exception& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    // The answer for any non-DbError and for every kind not matched below is an error dialog with
    // the exception's text and Abort.
    RecordErrorReport other{error.what(), DialogKind::Error, DialogButtons::Ok, RecordAction::Abort};
    if (!db) return other;
    const DbErrorKind k = db->Kind();
    // For Delete and Edit, Constraint, Corrupt and Other all fall through to the default answer.
    switch (op) {
        case RecordOperation::Delete:
            if (k == DbErrorKind::TableLocked)
                return Ask("The table is locked. Do you want to try to delete this record again?");
            if (k == DbErrorKind::RecordLocked)
                return Ask("The record is locked. Do you want to try to delete this record again?");
            // A deletion that meets a row deleted or changed by someone else gets Refresh, without
            // a retry.
            if (k == DbErrorKind::RecordDeleted)
                return Tell("The record you are trying to delete has been deleted by another user. The table will "
                            "now be refreshed",
                            RecordAction::Refresh);
            if (k == DbErrorKind::RecordChanged)
                return Tell("The record you are trying to delete has been modified by another user. The table will "
                            "now be refreshed. If you want to delete this record, try again.",
                            RecordAction::Refresh);
            break;
        case RecordOperation::Edit:
            if (k == DbErrorKind::TableLocked)
                return Ask("The table you are trying to edit is locked. Do you want to try again?");
            if (k == DbErrorKind::RecordLocked)
                return Ask("The record you are trying to edit is locked. Do you want to try again?");
            // An edit of a row deleted or changed by someone else gets RefreshRetry rather than
            // Refresh.
            if (k == DbErrorKind::RecordDeleted)
                return Tell("The record you are trying to edit has been deleted by another user. The table will now "
                            "be refreshed",
                            RecordAction::RefreshRetry);
            if (k == DbErrorKind::RecordChanged)
                return Tell("The record you are trying to edit has been modified by another user. The table will now "
                            "be refreshed",
                            RecordAction::RefreshRetry);
            break;
        case RecordOperation::Save:
            // A constraint failure keeps the engine's text and adds what the operator must do.
            if (k == DbErrorKind::Constraint)
                return {std::string(error.what()) +
                            ". Please change the record to make the constraint satisfied and re-post the record.",
                        DialogKind::Error, DialogButtons::Ok, RecordAction::Abort};
            if (k == DbErrorKind::TableLocked)
                return Ask("The table is locked. Do you want to try to post this record again?");
            // Rows are not locked while they are edited, so a row that someone else changed or
            // deleted is noticed on saving: the operator gets the edit handler's message.
            if (k == DbErrorKind::RecordDeleted || k == DbErrorKind::RecordChanged || k == DbErrorKind::RecordLocked)
                return DescribeRecordError(RecordOperation::Edit, error);
            break;
    }
    return other;
}

}  // namespace orv
