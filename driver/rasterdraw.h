// The device's drawing actions: plain functions the host's renderer calls through the
// action table, with the renderer (the device) first.
#pragma once

#include <cstdint>

#include "heidi/ht_renderer.h"

class HT_Rendition;
class HT_Shared_Image;

void raster_plotter_draw_dci_dot(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point* point,
                                 const uint32_t* colour);
void raster_plotter_draw_dci_polytriangle(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                                          const HT_DCI_Point* points);
void raster_plotter_draw_dci_image_float(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                         const HT_Point* start, const HT_Shared_Image* image);
void raster_plotter_draw_dci_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                   const HT_DCI_Point* start, const HT_Shared_Image* image);
void raster_plotter_clear_drawing_buffer(HT_Renderer_Data* renderer);
