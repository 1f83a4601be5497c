// The picture shown for each station status on the station panel.
#pragma once
#include "common/si_records.h"

namespace orv {

// Resource name of the status picture ("_SIALUS", "_SICARDOUT", ...).
inline const char* StatusPictureName(TReadStatus s) {
    switch (s) {
        case TReadStatus::NotActive: return "_SIALUS";
        case TReadStatus::CardOut: return "_SICARDOUT";
        case TReadStatus::CardIn: return "_SICARDIN";
        case TReadStatus::CardOK: return "_SICARDOK";
        case TReadStatus::ReadError: return "_SIERROR";
        case TReadStatus::DataOK: return "_DATAOK";
        case TReadStatus::BadData: return "_BADDATA";
    }
    return "_SIALUS";
}

}  // namespace orv
