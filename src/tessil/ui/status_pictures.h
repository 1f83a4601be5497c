// The pictures of the station status on the readout window's station panel, one per status (the resource
// names "_SIALUS", "_SICARDOUT", ... of the status rule), drawn once.
#pragma once
#include <QPixmap>

#include "common/si_records.h"

namespace orv {

QPixmap StatusPicture(TReadStatus status);

}  // namespace orv
