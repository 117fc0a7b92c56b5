// Small value types of the host's rendering library.
#pragma once

#include <cstdint>

#include "heidi/ht_string.h"

struct HT_Int_Rectangle {
  int left = 0, right = 0, bottom = 0, top = 0;
};

struct HT_DCI_Point {
  int32_t x = 0, y = 0, z = 0;
};

struct HT_Point {
  float x = 0, y = 0, z = 0;
};

struct HT_Int_RGB {
  int r = 0, g = 0, b = 0;
};

// What the host tells the device about the picture it begins.
struct HT_Document_Info {
  HT_String name;
  HT_String description;
  int page_count = 0;
  uint8_t flags[4] = {0, 0, 0, 0};
};
