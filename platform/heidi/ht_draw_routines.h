// The signatures of the drawing actions a device installs in the renderer's action table,
// the host's way of calling them, and the host's standard drawing routines, which a device
// hands back what it does not draw itself.
#pragma once

#include <cstdint>

#include "heidi/ht_image.h"
#include "heidi/ht_renderer.h"
#include "heidi/ht_rendition.h"
#include "heidi/ht_types.h"

// Action signatures; the first argument is the renderer the action was installed for.
// A dot's colour is a colour word (a palette index in its low byte for palette devices), or
// null for the rendition's colour.
using HT_Draw_DCI_Dot_Action = void (*)(HT_Renderer_Data*, const HT_Rendition&, const HT_DCI_Point*, const uint32_t*);
using HT_Draw_DCI_Polytriangle_Action = void (*)(HT_Renderer_Data*, const HT_Rendition&, int, const HT_DCI_Point*);
using HT_Draw_DCI_Image_Action = void (*)(HT_Renderer_Data*, const HT_Rendition&, const HT_DCI_Point*,
                                          const HT_Shared_Image*);
using HT_Draw_Image_Float_Action = void (*)(HT_Renderer_Data*, const HT_Rendition&, const HT_Point*,
                                            const HT_Shared_Image*);
// Corners, row length in bytes, pixel data (top row first).
using HT_Draw_Raster_Image_Action = void (*)(HT_Renderer_Data*, const HT_Rendition&, const HT_DCI_Point*,
                                             const HT_DCI_Point*, int, const uint8_t*);
using HT_Draw_DCI_Bitonal_Image_Action = void (*)(HT_Renderer_Data*, const HT_Rendition&, const HT_DCI_Point*,
                                                  const HT_DCI_Point*, int, const uint8_t*, const HT_Bitonal_Format*);
using HT_Clear_Drawing_Buffer_Action = void (*)(HT_Renderer_Data*);

// Bitonal formats: which bits carry ink.
inline constexpr int HT_BITONAL_SET_IS_LIGHT = 1;  // set bits are light (black paper)
inline constexpr int HT_BITONAL_SET_IS_DARK = 3;   // set bits are dark (light paper)

// The host calls an action through the renderer's action table; each answers false (and
// calls nothing) when the action is not enabled.
namespace ht_actions {
bool enabled(const HT_Renderer_Data* renderer, int index);
bool draw_dci_dot(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point& point,
                  const uint32_t* color);
bool draw_dci_polytriangle(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                           const HT_DCI_Point* points);
bool draw_dci_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point& start,
                    const HT_Shared_Image* image);
bool draw_image_float(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_Point& start,
                      const HT_Shared_Image* image);
bool draw_rgb32_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point& first,
                      const HT_DCI_Point& second, int row_length, const uint8_t* data);
bool draw_index8_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point& first,
                       const HT_DCI_Point& second, int row_length, const uint8_t* data);
bool draw_dci_bitonal_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point& first,
                            const HT_DCI_Point& second, int row_length, const uint8_t* data,
                            const HT_Bitonal_Format& format);
bool clear_drawing_buffer(HT_Renderer_Data* renderer);
}  // namespace ht_actions

// The standard routines fill through the renderer's dot action, one call per covered pixel
// of the renderer's window; the image routines convert an image to the image action of the
// renderer's colour system (another it has enabled when that one is off). Every call is
// recorded (testing/hoststub.h). With a visible region they dot only the points within
// HD_Standard_Fill_Reach pixels of the extent of the region's corners (taken in single precision),
// as far as a dot reaches.
inline constexpr long long HD_Standard_Fill_Reach = 8;
void HD_Standard_Draw_DCI_Polytriangle(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                                       const HT_DCI_Point* points);
// The start point is the image's top-left pixel.
void HD_Standard_Draw_DCI_Image(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point* start,
                                const HT_Shared_Image* image);
void HD_Standard_Draw_DCI_Bitonal_Image(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                        const HT_DCI_Point* first, const HT_DCI_Point* second, int row_length,
                                        const uint8_t* data, const HT_Bitonal_Format* format);
// Fills a polygon of count points; the ints and flags are the caller's fill hints.
void HD_Fill_2DI_Polygon(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                         const HT_DCI_Point* points, int mode, int weight, bool wide, bool flag);
