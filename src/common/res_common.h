// The shared time and status routines in one include: TimeValue and status codes, status
// texts, time layouts and their texts, clock texts, places, result arithmetic, card times,
// dates, JSON quoting and text padding.
#pragma once
#include "common/card_time.h"
#include "common/clock_text.h"
#include "common/errors.h"
#include "common/iso_date.h"
#include "common/json_quote.h"
#include "common/place_text.h"
#include "common/result_arith.h"
#include "common/status_text.h"
#include "common/text_pad.h"
#include "common/time_edit_format.h"
#include "common/time_format.h"
#include "common/time_value.h"
