// The device's drawing actions: plain functions the host's renderer calls through the
// action table, with the renderer (the device) first. They write into the page raster;
// whatever they do not draw themselves goes back to the host's standard routines.
#pragma once

#include <cstdint>

#include "heidi/ht_draw_routines.h"

void raster_plotter_draw_dci_dot(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point* point,
                                 const uint32_t* colour);
void raster_plotter_draw_over400dpi_dci_dot(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                            const HT_DCI_Point* point, const uint32_t* colour);
void raster_plotter_draw_dci_polytriangle(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                                          const HT_DCI_Point* points);
void raster_plotter_draw_dci_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point* start,
                                   const HT_Shared_Image* image);
void raster_plotter_draw_dci_image_float(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                         const HT_Point* start, const HT_Shared_Image* image);
void raster_plotter_draw_bitonal_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                       const HT_DCI_Point* first, const HT_DCI_Point* second, int row_length,
                                       const uint8_t* data, const HT_Bitonal_Format* format);
void raster_plotter_draw_index8_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                      const HT_DCI_Point* first, const HT_DCI_Point* second, int row_length,
                                      const uint8_t* data);
void raster_plotter_draw_rgb32_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                     const HT_DCI_Point* first, const HT_DCI_Point* second, int row_length,
                                     const uint8_t* data);
void raster_plotter_clear_drawing_buffer(HT_Renderer_Data* renderer);

// A streamed image whose bottom-left pixel lands at `start`: the source's bands are asked
// for top band first and drawn as they come.
void raster_plotter_draw_dci_ism_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                       const HT_DCI_Point& start, HT_Image_Source* source);
