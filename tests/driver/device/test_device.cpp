/*
 * Checks the raster device as the module's creator hands it out: its initial renderer options,
 * installed actions and fields, and how set_error_handler builds and replaces the plotter output.
 * Each test creates its own device and resets the host stub before and after, so allocation
 * failures, output setups and creator failures injected by one test do not carry into the next.
 * The suite attaches the driver module once and detaches it at the end. Writes go through the
 * stubbed plotter output, whose short writes and call counts the write test reads, and
 * cancellation goes through a job monitor that each test plants and removes.
 */
#include <gtest/gtest.h>

#include "app/application.h"
#include "driver/device/draw_actions.h"
#include "driver/device/raster_driver.h"
#include "driver/job/job_state.h"
#include "heidi/ht_exception.h"
#include "module_fixture.h"
#include "plotcfg/ht_class_factory.h"

namespace {

// Error handler that counts its own destructions into a shared integer, so a test can see when the
// device and its output let go of a handler.
struct CountedHandler : HT_Error_Handler {
  explicit CountedHandler(int* deaths) : deaths(deaths) {}
  ~CountedHandler() override { ++*deaths; }
  int* deaths;
};

class Device : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(testenv::DriverModule::attach()); }
  static void TearDownTestSuite() { testenv::DriverModule::detach(); }
  void SetUp() override { hoststub::reset(); }
  void TearDown() override { hoststub::reset(); }

  // A device with its error handler and plotter output set.
  std::unique_ptr<RASTER_Driver> ready_device() {
    // Setting the error handler is the step that creates the plotter output, so the device can
    // write afterwards.
    auto* d = static_cast<RASTER_Driver*>(HD_Create_Plotter_Device());
    d->set_error_handler(HT_Smart_Pointer<HT_Error_Handler>(new HT_Error_Handler()));
    return std::unique_ptr<RASTER_Driver>(d);
  }
};

TEST_F(Device, CreatorAnswersNullWhenTheAllocatorFails) {
  hoststub::fail_allocation(1);
  // With the first allocation failing, the creator answers null rather than throwing.
  EXPECT_EQ(HD_Create_Plotter_Device(), nullptr);
}

TEST_F(Device, FreshDeviceState) {
  std::unique_ptr<HT_Plotter_Device_Data> base(HD_Create_Plotter_Device());
  ASSERT_NE(base, nullptr);
  auto* d = static_cast<RASTER_Driver*>(base.get());
  const HT_Renderer_Options& o = d->renderer_options_const();
  // The const and non-const accessors reach the same options object.
  EXPECT_EQ(&o, &d->renderer_options());
  EXPECT_EQ(o.window_width(), 32767);
  EXPECT_EQ(o.window_height(), 32767);
  EXPECT_EQ(o.window_origin_x(), 0);
  EXPECT_EQ(o.window_origin_y(), 0);
  EXPECT_EQ(o.buffer_depth(), 8);
  EXPECT_FLOAT_EQ(o.pixel_aspect(), 1.0f);
  EXPECT_FALSE(d->standard_actions());

  const struct {
    int index;
    HT_Action_Function function;
  } installed[] = {
      {HT_ACTION_DRAW_DCI_DOT, reinterpret_cast<HT_Action_Function>(&raster_plotter_draw_dci_dot)},
      {HT_ACTION_DRAW_DCI_POLYTRIANGLE, reinterpret_cast<HT_Action_Function>(&raster_plotter_draw_dci_polytriangle)},
      {HT_ACTION_DRAW_IMAGE_FLOAT, reinterpret_cast<HT_Action_Function>(&raster_plotter_draw_dci_image_float)},
      {HT_ACTION_DRAW_DCI_IMAGE, reinterpret_cast<HT_Action_Function>(&raster_plotter_draw_dci_image)},
      {HT_ACTION_CLEAR_DRAWING_BUFFER, reinterpret_cast<HT_Action_Function>(&raster_plotter_clear_drawing_buffer)},
  };
  // Five actions are installed at creation, each bound to the device as renderer with data 0; the
  // three image actions stay disabled until the palette step enables one.
  for (const auto& a : installed) {
    const HT_Action_Record& r = d->action(a.index);
    EXPECT_TRUE(r.enabled) << a.index;
    EXPECT_EQ(r.function, a.function) << a.index;
    EXPECT_EQ(r.renderer, static_cast<HT_Renderer_Data*>(d)) << a.index;
    EXPECT_EQ(r.data, 0);
  }
  for (int index : {HT_ACTION_DRAW_RGB32_IMAGE, HT_ACTION_DRAW_INDEX8_IMAGE, HT_ACTION_DRAW_DCI_BITONAL_IMAGE})
    EXPECT_FALSE(d->action(index).enabled) << index;

  EXPECT_EQ(d->m_picture.m_image_serial, 1);
  EXPECT_EQ(d->m_picture.m_raster_bits_code, 3);
  EXPECT_EQ(d->m_picture.m_raster_data_type, 3);
  EXPECT_EQ(d->m_page.m_color_system, 0);
  EXPECT_EQ(d->m_config.m_back_color, 0u);
  EXPECT_FALSE(d->m_picture.m_write_failed);
  EXPECT_TRUE(d->m_plotter_io.is_null());
  EXPECT_EQ(d->job().monitor, nullptr);
  EXPECT_EQ(d->m_definition, nullptr);
  EXPECT_EQ(d->null_query(), 0);
  EXPECT_EQ(d->is_cancelled(), 0);
  // update and the empty hook change nothing.
  d->update(HT_Int_Rectangle{1, 2, 3, 4});
  d->empty_hook();
  EXPECT_EQ(d->m_page.m_buffer_width, 0);
  EXPECT_EQ(d->m_picture.m_image_serial, 1);
}

TEST_F(Device, SetErrorHandlerFailuresAreHostErrors) {
  struct Case {
    const char* name;
    void (*inject)();
    const wchar_t* text_b;
  } cases[] = {
      {"factory", [] { hoststub::fail_allocation(2); }, L"pCF"},  // 1: the handler, 2: the factory
      {"plotter output", [] { hoststub::fail_creator("HD_Create_Plotter_IO"); }, L"m_plotter_io"},
  };
  // Each case fails one step inside set_error_handler and expects a host error with code 100,
  // severity 2 and a text_b naming what failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hoststub::reset();
    std::unique_ptr<HT_Plotter_Device_Data> d(HD_Create_Plotter_Device());
    auto* device = static_cast<RASTER_Driver*>(d.get());
    HT_Error_Handler* raw = nullptr;
    c.inject();
    try {
      raw = new HT_Error_Handler();
      device->set_error_handler(HT_Smart_Pointer<HT_Error_Handler>(raw));
      FAIL() << "no exception";
    } catch (const HT_Error& e) {
      EXPECT_EQ(e.code(), 100);
      EXPECT_EQ(e.severity(), 2);
      EXPECT_EQ(e.text_a(), L".\\raster");
      EXPECT_EQ(e.text_b(), c.text_b);
      EXPECT_EQ(e.workfile(), L"$Workfile: raster $ $Revision: 37 $");
      EXPECT_EQ(e.instance(), get_resource_instance());
      EXPECT_EQ(e.code_text(), L"INTERNAL ERROR - Memory allocation");
    }
    // The handler is stored before the failure but the output is not, and no class factory
    // outlives the failed call.
    EXPECT_EQ(device->m_error_handler.get(), raw);  // stored before the failure
    EXPECT_TRUE(device->m_plotter_io.is_null());
    EXPECT_EQ(HT_Std_Plotter_Class_Factory::live_count(), 0);
  }
}

TEST_F(Device, SecondErrorHandlerReplacesHandlerAndOutput) {
  int deaths = 0;
  std::unique_ptr<HT_Plotter_Device_Data> d(HD_Create_Plotter_Device());
  auto* device = static_cast<RASTER_Driver*>(d.get());
  device->set_error_handler(HT_Smart_Pointer<HT_Error_Handler>(new CountedHandler(&deaths)));
  HT_Smart_Pointer<HT_Plotter_IO> first_io = device->m_plotter_io;
  // Two references: the device's and the copy taken here.
  EXPECT_EQ(first_io->ref_count(), 2);
  device->set_error_handler(HT_Smart_Pointer<HT_Error_Handler>(new CountedHandler(&deaths)));
  EXPECT_NE(device->m_plotter_io.get(), first_io.get());
  EXPECT_EQ(first_io->ref_count(), 1);  // the device let go of the old output
  // Dropping the last reference to the old output destroys it, and with it the old handler it
  // held.
  first_io.reset();
  EXPECT_EQ(deaths, 1);  // and of the old handler (the old output held it too)
  d.reset();
  // Destroying the device releases the second handler.
  EXPECT_EQ(deaths, 2);
}

TEST_F(Device, WriteOutputLatchesAShortWrite) {
  for (bool with_monitor : {true, false}) {
    SCOPED_TRACE(with_monitor ? "with monitor" : "without monitor");
    hoststub::reset();
    hoststub::PlotterIoSetup setup;
    // The output accepts six bytes in all; anything past that is cut short.
    setup.short_write_at = 6;
    hoststub::set_plotter_io_setup(setup);
    auto device = ready_device();
    testenv::CountingJobMonitor monitor;
    if (with_monitor) device->job().monitor = &monitor;
    HT_Plotter_IO* io = device->m_plotter_io.get();

    // The first four bytes fit under the limit.
    EXPECT_EQ(device->write_output("abcd", 4), 0);
    EXPECT_EQ(device->write_output("efgh", 4), 1);  // only two of four bytes went out
    // The short write latches the failure, and the monitor, when one is set, is told once.
    EXPECT_TRUE(device->m_picture.m_write_failed);
    int calls = io->write_calls();
    EXPECT_EQ(device->write_output("ijkl", 4), 0);  // dropped without reaching the output
    EXPECT_EQ(io->write_calls(), calls);
    // Four bytes from the first write plus two from the second.
    EXPECT_EQ(io->total_written(), 6);
    EXPECT_EQ(monitor.write_failures, with_monitor ? 1 : 0);
    device->job().monitor = nullptr;
  }
}

TEST_F(Device, IsCancelledAsksTheJobMonitor) {
  auto device = ready_device();
  testenv::CountingJobMonitor monitor;
  // The monitor answers cancelled from its second query on.
  monitor.cancel_from = 2;
  device->job().monitor = &monitor;
  EXPECT_EQ(device->is_cancelled(), 0);
  EXPECT_EQ(device->is_cancelled(), 1);
  device->job().monitor = nullptr;
  // With no monitor, the device reports not cancelled.
  EXPECT_EQ(device->is_cancelled(), 0);
}

}  // namespace
