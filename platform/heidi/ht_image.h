// Images the host's renderer hands to a device: whole images in memory, and streamed images
// whose source delivers the picture in horizontal bands on request.
#pragma once

#include <cstdint>
#include <vector>

#include "heidi/ht_object.h"
#include "heidi/ht_palette.h"
#include "heidi/ht_renderer.h"

// Kinds of HT_Shared_Image.
enum HT_Image_Kind {
  HT_IMAGE_RGB32 = 1,     // words of blue, green, red, alpha
  HT_IMAGE_INDEX8 = 2,    // indexes of the image's own palette
  HT_IMAGE_BITONAL = 3,   // bits, most significant first, in the image's bitonal format
  HT_IMAGE_STREAMED = 8,  // rows come from the image source
};

struct HT_Image_Request;

// A band of rows an image source answers a request with. Rows go top first.
struct HT_Image_Block {
  int error[2] = {0, 0};  // either non-zero: the source failed
  int row_bytes = 0;
  int rows = 0;
  const uint8_t* data = nullptr;
};

using HT_Image_Request_Callback = HT_Image_Block* (*)(const HT_Image_Request* request, void* user_data, void* context);
using HT_Image_Release_Callback = void (*)(HT_Image_Block* block, void* user_data, void* context);

// The source of a streamed image. Source rows are numbered from the bottom of the picture
// (host y grows upwards): row y0 is the bottom row, y1 the top one.
struct HT_Image_Source {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // the source rectangle, inclusive
  int pixel_format = 0;                  // the source's own; travels in every request
  int source_id = 0;                     // likewise
  double transform[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  uint8_t transparent = 0;       // 1: some pixels are transparent
  uint8_t color[3] = {0, 0, 0};  // foreground of one-colour sources: red, green, blue
  HT_Image_Request_Callback request = nullptr;
  HT_Image_Release_Callback release = nullptr;
  void* user_data = nullptr;
  void* context = nullptr;
  bool busy = false;  // set while a request is being served
};

// What a device asks an image source for: one band of rows in a pixel layout of its choice.
//  bits 32: four bytes per pixel, red, green, blue, alpha; slots are colours (red in the low
//           byte); pixels of the transparency colour (or alpha 0) are transparent.
//  bits 8:  one palette index per pixel; slots are indexes.
//  bits 2:  one byte per pixel, value 0..3 into a four-entry palette; slots are values.
//  bits 1:  bits, most significant first, into a two-entry palette; slots are bit values.
struct HT_Image_Request {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the source rectangle
  int pixel_format = 0, source_id = 0;
  double transform[3][3] = {};
  double scale = 1.0;
  int serial = 0;
  int bits_per_pixel = 0;
  int band_rows = 0;
  int band_count = 0;
  int band_number = 0;              // from 1
  int first_row = 0, last_row = 0;  // source rows of this band
  uint32_t background = 0, transparent = 0, foreground = 0;
  int palette_size = 0;
  uint8_t palette[256][3] = {};  // red, green, blue
  // The visible region, points rounded to integers (x, y pairs), with its counts.
  const int32_t* region_points = nullptr;
  int region_point_count = 0;
  int region_contour_count = 0;
};

class HT_Shared_Image : public HT_Counted {
 public:
  int width = 0;
  int height = 0;
  int kind = HT_IMAGE_RGB32;
  int row_length = 0;                 // bytes per row
  std::vector<uint8_t> pixels;        // top row first
  HT_Palette palette;                 // of HT_IMAGE_INDEX8 images
  HT_Bitonal_Format bitonal_format;   // of HT_IMAGE_BITONAL images
  HT_Image_Source* source = nullptr;  // of HT_IMAGE_STREAMED images, not owned
};
