// A device with a small page raster, driven through its action table as the host would.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "driver/device/raster_driver.h"
#include "heidi/ht_draw_routines.h"
#include "heidi/ht_exception.h"
#include "module_fixture.h"
#include "page_setup.h"
#include "raster_readback.h"

class DrawingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(testenv::DriverModule::attach()); }
  static void TearDownTestSuite() { testenv::DriverModule::detach(); }
  void SetUp() override {
    hoststub::reset();
    device.reset(static_cast<RASTER_Driver*>(HD_Create_Plotter_Device()));
  }
  void TearDown() override {
    device.reset();
    hoststub::reset();
  }

  RASTER_Driver* d() const { return device.get(); }
  // Columns 0..20 and rows 0..8 unless a test asks for another size.
  void page(int color_system, uint32_t back_color = 0xFFFFFFFFu, int width = 10, int height = 6) {
    testenv::prepare_page(*device, color_system, width, height, back_color);
  }
  void dot(int x, int y, const uint32_t* colour = nullptr) {
    ASSERT_TRUE(ht_actions::draw_dci_dot(d(), rendition, HT_DCI_Point{x, y, 0}, colour));
  }
  testenv::RasterPicture picture() const { return testenv::read_raster(device->m_raster_buffer); }
  // A blank picture of the page raster's size.
  testenv::RasterPicture blank() const {
    testenv::RasterPicture p = picture();
    std::fill(p.pixels.begin(), p.pixels.end(), 0u);
    return p;
  }

  std::unique_ptr<RASTER_Driver> device;
  HT_Rendition rendition;
  testenv::CountingJobMonitor monitor;
};

using testenv::thrown_by;
