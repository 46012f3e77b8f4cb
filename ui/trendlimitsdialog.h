#pragma once

#include "ui/trendlimits.h"

#include <optional>

class Messenger;
class QWidget;

// The dialog of "限值…": a low and a high limit per channel, empty for none. A text that is no
// number, or a low limit above the high one, is named through `messenger` and the dialog stays
// open. The limits entered, or none when the operator cancels.
std::optional<TrendLimits> askTrendLimits(QWidget* parent, const TrendLimits& current,
                                          Messenger& messenger);
