// The device's own instance of the quality tables (the Main page has its own).
#pragma once

#include "common/driver_tables.h"

namespace orlw {

QualityTables& device_quality_tables();

}  // namespace orlw
