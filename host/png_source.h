// The host's image source for streamed pictures: serves a picture in memory band by band, in
// whatever pixel layout the device's request asks for.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "heidi/ht_image.h"
#include "heidi/ht_rendition.h"
#include "heidi/ht_types.h"
#include "host/png_image.h"

namespace plothost {

class PictureSource {
 public:
  // The picture covers its width x height in device pixels with its bottom-left pixel at
  // `start`; pixels that are mostly transparent, or outside the visible region when one is
  // given, are transparent.
  PictureSource(const ScaledPicture& picture, const HT_DCI_Point& start, const HT_Contour_Set_Data* region,
                uint32_t foreground_rgb);
  PictureSource(const PictureSource&) = delete;
  PictureSource& operator=(const PictureSource&) = delete;

  HT_Image_Source* source() { return &m_source; }
  int requests() const { return m_requests; }
  int releases() const { return m_releases; }

 private:
  static HT_Image_Block* on_request(const HT_Image_Request* request, void* user_data, void* context);
  static void on_release(HT_Image_Block* block, void* user_data, void* context);
  HT_Image_Block* serve(const HT_Image_Request& request);
  // Fills one row of the request's layout with the picture row `line` (source row source_row).
  void serve_row(const HT_Image_Request& request, const uint8_t* line, int source_row, uint8_t* out);
  // Whether the column x of source row source_row, which shows `pixel`, is transparent.
  bool transparent_at(const uint8_t* pixel, int x, int source_row) const {
    return pixel[3] < 128 || (m_region && outside_region(x, source_row));
  }
  bool outside_region(int x, int source_row) const;
  uint8_t nearest(const HT_Image_Request& request, const uint8_t* rgb);

  const ScaledPicture& m_picture;
  HT_DCI_Point m_start;
  HT_Smart_Pointer<const HT_Contour_Set_Data> m_region;
  HT_Image_Source m_source;
  HT_Image_Block m_block;
  std::vector<uint8_t> m_rows;
  // Without a region: the source row the last row served showed (null when none can be taken
  // again), where that row lies in m_rows, its bytes and the request it was served for.
  const uint8_t* m_last_line = nullptr;
  size_t m_last_at = 0;
  int m_last_row_bytes = 0;
  HT_Image_Request m_last_request;
  std::unordered_map<uint32_t, uint8_t> m_nearest;
  int m_nearest_serial = -1;
  int m_requests = 0, m_releases = 0;
};

}  // namespace plothost
